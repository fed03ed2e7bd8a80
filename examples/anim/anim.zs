// Rocket: plays rocket.flc, an animation that `zorgfx fli` makes from the pictures in
// examples/anim/art, over and over, one animation frame per game frame. Escape ends it.

const FILM = "rocket.flc";

process main() {
    // The start-up fade-in sends the game's palette to the window every frame, which
    // would replace the colours the animation sends: wait until it is over.
    while (fading) frame;

    loop {
        start_fli(FILM, 0, 0);
        loop {
            if (key(_ESC)) {
                end_fli();
                return;
            }
            if (frame_fli() == 0) break;   // after the last picture: from the start again
            frame;                         // the next picture is in the background: show it
        }
        end_fli();
    }
}
