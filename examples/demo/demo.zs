// Gem Chase: the first playable demo.
//
// A ship (cursor keys) collects a spinning gem while three monsters chase it. Each gem is
// worth 10 points; a monster that catches the ship costs 5 and sends it back to the middle.
// Pickups and catches are pixel-exact (collision): the ship must touch the gem, and a
// monster must touch the ship, not just come near. Escape fades the screen out and ends the
// game; Control+Escape or Alt+X quit at once.
//
// The best score is kept between runs in gemchase.sav (save and load). The packed game
// carries a gemchase.sav holding 0, found when the current folder has none yet.
//
// Until a key is pressed the demo plays itself: the ship steers for the gem on its own,
// and after 15 seconds the screen fades out and the game ends.
//
// The graphics come from demo.fpg, which the build makes with zorgfx from the pictures in
// art/ and packs with the game into one executable (zorpack), together with the pickup
// chime and the hit sound that sound/make_sounds.py synthesises.

const SAVE_FILE = "gemchase.sav";

global fpg;             // file code of demo.fpg
global chime;           // sound codes of the pickup chime and the hit
global hit;
global score;
global best;            // best score of earlier runs
global player;          // identifiers of the ship and the gem
global gem;
global attract = true;  // true while nobody has pressed a key
global ending;          // true once the fade-out has started

process main() {
    fpg = load_fpg("demo.fpg");
    chime = load_pcm("chime.pcm", 0);
    hit = load_pcm("hit.wav", 0);
    load(SAVE_FILE, &best);            // the best score so far

    put_screen(fpg, 10);               // the sky is the background
    define_region(1, 0, 14, 320, 172); // the play field clips the sprites
    write(0, 160, 2, TOP_CENTER, "GEM CHASE");
    write(0, 4, 4, TOP_LEFT, "SCORE");
    write_int(0, 40, 4, TOP_LEFT, &score);
    write(0, 244, 4, TOP_LEFT, "BEST");
    write_int(0, 276, 4, TOP_LEFT, &best);
    write(0, 160, 197, BOTTOM_CENTER, "Cursor keys move - Escape ends");
    mouse.file = fpg;                  // the mouse pointer
    mouse.graph = 3;

    gem = spinning_gem();
    player = ship();
    monster(20, 30, 12);               // from three corners, at three speeds
    monster(300, 30, 16);
    monster(300, 170, 20);

    loop {
        if (scan_code != 0) attract = false;  // the first key ends the self-playing mode
        if (ending) {
            if (!fading) {                     // the fade-out is over
                if (score > best) {            // a new best score is kept for the next run
                    best = score;
                    save(SAVE_FILE, &best, 1);
                }
                exit(0);
            }
        } else if (key(_ESC) || attract && timer[0] >= 1500) {
            ending = true;
            fade(0, 0, 0, 4);                  // to black, 4 levels a frame
        }
        frame;
    }
}

// The ship: drawn rotated to its heading while the demo plays itself, mirrored when it
// moves left under the player's hand.
process ship() {
    file = fpg;
    graph = 1;
    x = 160;
    y = 100;
    region = 1;
    z = -10;                           // in front of the monsters and the gem
    loop {
        if (attract) {
            angle = get_angle(gem);    // steer for the gem
            advance(3);
        } else {
            angle = 0;
            if (key(_UP)) y -= 3;
            if (key(_DOWN)) y += 3;
            if (key(_LEFT)) {
                x -= 3;
                flags = FLIP_X;
            }
            if (key(_RIGHT)) {
                x += 3;
                flags = 0;
            }
        }
        // Inside the play field.
        if (x < 8) x = 8;
        if (x > 312) x = 312;
        if (y < 22) y = 22;
        if (y > 178) y = 178;

        if (collision(type spinning_gem)) {
            score += 10;
            sound(chime, 256, 256);
            gem.x = rand(20, 300);     // the gem jumps somewhere else
            gem.y = rand(30, 170);
        }
        frame;
    }
}

// The gem spins and pulses: a rotated and scaled graphic.
process spinning_gem() {
    file = fpg;
    graph = 4;
    x = 240;
    y = 60;
    region = 1;
    loop {
        angle += 9000;
        size = timer[0] / 2 % 60 + 80; // 80 .. 139 percent, a saw-tooth over time
        frame;
    }
}

// monster(x, y, speed): chases the ship, drawn see-through and mirrored to face the way it
// goes. Its position is kept in tenths of a pixel (resolution 10), so slow monsters move
// smoothly in every direction; speed is in tenths of a pixel per frame.
process monster(x, y, speed) {
    resolution = 10;
    x *= 10;
    y *= 10;
    file = fpg;
    graph = 2;
    region = 1;
    loop {
        angle = fget_angle(x / 10, y / 10, player.x, player.y);  // head for the ship
        advance(speed);
        if (angle > 90000 || angle < -90000)
            flags = GHOST | FLIP_X;    // heading left
        else
            flags = GHOST;
        angle = 0;                     // drawn upright

        if (collision(type ship)) {    // touching the ship, pixel by pixel
            if (score >= 5) score -= 5;
            sound(hit, 256, 256);
            player.x = 160;            // the ship goes back to the middle
            player.y = 100;
            if (x < 1600)              // and the monster to the top corner of the other side
                x = 3000;
            else
                x = 200;
            y = 300;
        }
        frame;
    }
}
