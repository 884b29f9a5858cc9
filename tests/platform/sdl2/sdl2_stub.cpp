// A library by SDL2's name that holds none of SDL2's functions: what a broken
// or foreign libSDL2 first on the library path looks like to the presenter.
extern "C" {
int qvl3_not_sdl2 = 1;
}
