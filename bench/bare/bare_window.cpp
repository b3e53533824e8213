// The yardstick of the windowed start: SDL's minimum to put a frame on the screen, a window of
// the app's size (WIDTH HEIGHT as arguments) with a renderer that clears and presents it once.
// It links SDL2 alone, so its start holds nothing but what any SDL2 window costs.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 450;
    const int height = argc > 2 ? std::atoi(argv[2]) : 800;
    if (width <= 0 || height <= 0 || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                     height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    if (!r) return 1;
    SDL_SetRenderDrawColor(r, 200, 200, 200, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    std::puts("shown");
    std::fflush(stdout);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}
