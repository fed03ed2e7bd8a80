// Hill Run: the second example game, in two stages.
//
// Stage 1, a side-scrolling level: the runner crosses a wide level (scroll plane 0, the
// level's picture over mountains far away that move at half its speed) while slimes walk
// up and down in the plane; touching one squashes it for 10 points. The plane follows the
// runner as its camera. Space or the up key jumps; on its own the runner jumps now and then.
//
// Stage 2, a drive: a meadow with a sand track seen in perspective (mode 7 plane 0), water
// around it, pine trees and slimes standing on it, and the mountains (scroll plane 1)
// turning with the driver as the sky. The cursor keys steer; on its own it drives round.
//
// The game ends by itself after 13 seconds, or with Escape, fading out.
//
// The graphics come from hills.fpg, which the build makes with zorgfx from the pictures in
// art/ and packs with the game into one executable (zorpack).

const GROUND = 168;     // the level's grass: where feet stand
const PINE = 3;         // graphics of hills.fpg standing on the meadow
const SLIME = 2;

global fpg;
global score;
global stage;           // 1 the level, 2 the drive
global player;          // the runner, then the driver
global ending;

// Where the pines and the slimes of the meadow stand (x, y on the floor map).
global pines[16] = {252, 166, 173, 213, 89, 252, 42, 173, 3, 89, 82, 42, 166, 3, 213, 82};
global meadow_slimes[8] = {190, 224, 31, 190, 65, 31, 224, 65};

process main() {
    private i;

    fpg = load_fpg("hills.fpg");
    write(0, 160, 2, TOP_CENTER, "HILL RUN");
    write_int(0, 4, 2, TOP_LEFT, &score);

    // Stage 1: the level (graphic 10) over the mountains (11), full screen.
    stage = 1;
    start_scroll(0, fpg, 10, 11, 0, 0);
    player = runner();
    scroll[0].camera = player;
    slime(330);
    slime(560);
    slime(780);
    slime(1010);

    loop {
        if (ending) {
            if (!fading) exit(0);              // the fade-out is over
        } else if (key(_ESC) || stage == 2 && timer[0] >= 1300) {
            ending = true;
            fade(0, 0, 0, 4);                  // to black, 4 levels a frame
        } else if (stage == 2) {
            scroll[1].x0 = -(player.angle / 1406);  // the sky turns: 256 columns a turn
        } else if (timer[0] >= 700) {
            // Stage 2 after 7 seconds: the level goes, with its runner and slimes.
            stage = 2;
            stop_scroll(0);
            start_scroll(1, fpg, 11, 0, 0, 0); // the mountains alone as the sky
            start_mode7(0, fpg, 20, 21, 0, 120);  // the meadow, water outside it
            player = driver();
            m7[0].camera = player;
            m7[0].color = 150;
            for (i = 0; i < sizeof(pines); i += 2) thing(pines[i], pines[i + 1], PINE);
            for (i = 0; i < sizeof(meadow_slimes); i += 2)
                thing(meadow_slimes[i], meadow_slimes[i + 1], SLIME);
        }
        frame;
    }
}

// The runner: always on the way right, jumping with Space or the up key, and on its own
// every 160 pixels. Its feet (control point 0) stand on the level's grass.
process runner() {
    private vy;                        // vertical speed

    file = fpg;
    graph = 1;
    x = 40;
    y = GROUND;
    ctype = C_SCROLL;                  // lives in the scroll plane
    z = -10;
    loop {
        x += 4;
        if (x > 1240) x = 40;          // back to the start at the level's end
        if (y >= GROUND && (key(_SPC) || key(_UP) || x % 160 == 100)) vy = -11;
        vy += 1;                       // gravity
        y += vy;
        if (y >= GROUND) {             // landed
            y = GROUND;
            vy = 0;
        }
        frame;
    }
}

// slime(home): walks 40 pixels either way of home in the level, mirrored when going left.
// The runner squashes it (10 points) and it comes back 600 pixels further on.
process slime(home) {
    private dir = 1;                   // 1 right, -1 left

    x = home;
    y = GROUND;
    file = fpg;
    graph = SLIME;
    ctype = C_SCROLL;
    loop {
        x += dir;
        if (x - home > 40 || x - home < -40) dir = -dir;  // turn at either end
        if (dir < 0)
            flags = FLIP_X;
        else
            flags = 0;
        if (fget_dist(x, y, player.x, player.y) < 14) {    // touched by the runner
            score += 10;
            home += 600;
            x = home;
        }
        frame;
    }
}

// The driver: the eye of the mode 7 plane follows it. It drives round the track on its
// own; left and right steer harder either way.
process driver() {
    x = 128;
    y = 243;
    loop {
        angle += 1500;
        if (key(_LEFT)) angle += 2000;
        if (key(_RIGHT)) angle -= 3500;
        advance(3);
        frame;
    }
}

// thing(x, y, graph): a pine or a slime standing on the meadow.
process thing(x, y, graph) {
    file = fpg;
    ctype = C_M7;                      // lives in the mode 7 plane
    loop frame;
}
