// ball.zs: a ball that the cursor keys move; Escape ends the game.
global fpg;

process main() {
    fpg = load_fpg("game.fpg");
    write(0, 160, 190, 7, "Cursor keys move - Escape ends");
    ball(160, 100);
    while (!key(_ESC)) frame;
    exit(0);
}

process ball(x, y) {
    file = fpg;
    graph = 1;
    loop {
        if (key(_LEFT))  x -= 4;
        if (key(_RIGHT)) x += 4;
        if (key(_UP))    y -= 4;
        if (key(_DOWN))  y += 4;
        frame;
    }
}
