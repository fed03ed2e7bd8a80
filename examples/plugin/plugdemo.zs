// Plug-in demo: a game that imports the example plug-in fxdemo and uses it.
//
// The main process imports fxdemo (./fxdemo.so), makes colours 16 .. 23 a rainbow with
// fx_ramp(16, 8), paints eight bars into the background with fx_bars(16, 8), and draws a
// white rule (colour 1) under the first bar at the height fx_bars returned, which it also
// writes in the middle of the screen. While the plug-in is loaded its hook sweeps a line
// down the screen every frame. Over the bars, at the top left, it plays film.flc (made by
// `zorgfx fli` from the pictures in art/) one frame a frame, from the start again after
// the last. The game runs until it is closed.
//
// Build:  the build writes build/examples/plugin/plugdemo.zx beside fxdemo.so
// Run:    cd build/examples/plugin && ../../zor32run plugdemo.zx

import "fxdemo.so" {
    fx_ramp(2),     // fx_ramp(first, count): colours first .. first + count - 1 a rainbow
    fx_bars(2)      // fx_bars(first, count): count bars in the background; their height
};

global bar;         // height of one bar, from fx_bars

process main() {
    private column;

    // The plug-in paints the background and draws into the frame outside what the
    // run-time tracks: restore the whole background and update the whole screen.
    restore_type = 1;
    dump_type = 1;

    fx_ramp(16, 8);
    bar = fx_bars(16, 8);
    for (column = 0; column < 320; column++) put_pixel(column, bar, 1);
    write_int(0, 160, 100, CENTER, &bar);

    loop {
        start_fli("film.flc", 0, 0);
        while (frame_fli() != 0) frame;
        end_fli();                     // after the last picture: from the start again
    }
}
