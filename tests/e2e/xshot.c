/* Screenshots of an X window, read from the window itself (XGetImage), for the desktop
 * end-to-end run under Xvfb, and two small picture checks on the PNGs it writes.
 *
 *   e2e_xshot grab WINDOW_ID OUT.png   writes the window's pixels; prints "WIDTH HEIGHT MEAN"
 *   e2e_xshot stats FILE.png           prints "WIDTH HEIGHT MEAN" (mean brightness 0..255)
 *   e2e_xshot diff A.png B.png         prints the share (0..1) of a 64 x 36 grid that differs
 *   e2e_xshot pixel FILE.png X Y       prints "R G B" of one pixel (X, Y from the top left)
 * Exit code 0 on success, 1 on any failure (with a message on stderr). */
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int fail(const char* what, const char* detail) {
    fprintf(stderr, "e2e_xshot: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

static Uint32 rgbAt(SDL_Surface* s, int x, int y) {
    const Uint8* p = (const Uint8*)s->pixels + y * s->pitch + x * 3;
    return ((Uint32)p[0] << 16) | ((Uint32)p[1] << 8) | p[2];
}

static double meanBrightness(SDL_Surface* s) {
    double sum = 0;
    long n = 0;
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            Uint32 c = rgbAt(s, x, y);
            sum += ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff);
            n += 3;
        }
    return n ? sum / n : 0;
}

static SDL_Surface* loadRGB(const char* path) {
    SDL_Surface* raw = IMG_Load(path);
    if (!raw) return NULL;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(raw);
    return s;
}

static int grab(const char* idText, const char* out) {
    char* end = NULL;
    unsigned long id = strtoul(idText, &end, 0);
    if (!end || *end) return fail("not a window id", idText);
    Display* d = XOpenDisplay(NULL);
    if (!d) return fail("cannot open the X display", getenv("DISPLAY"));
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, (Window)id, &a)) return fail("no such window", idText);
    XImage* img = XGetImage(d, (Window)id, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img) return fail("XGetImage failed", idText);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, a.width, a.height, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return fail("out of memory", NULL);
    for (int y = 0; y < a.height; ++y) {
        Uint8* row = (Uint8*)s->pixels + y * s->pitch;
        for (int x = 0; x < a.width; ++x) {
            unsigned long px = XGetPixel(img, x, y);
            row[x * 3 + 0] = (Uint8)((px & img->red_mask) >> __builtin_ctzl(img->red_mask));
            row[x * 3 + 1] = (Uint8)((px & img->green_mask) >> __builtin_ctzl(img->green_mask));
            row[x * 3 + 2] = (Uint8)((px & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
        }
    }
    XDestroyImage(img);
    XCloseDisplay(d);
    if (IMG_SavePNG(s, out) != 0) return fail("cannot write", out);
    printf("%d %d %.1f\n", s->w, s->h, meanBrightness(s));
    SDL_FreeSurface(s);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "grab") == 0) return grab(argv[2], argv[3]);
    if (argc == 3 && strcmp(argv[1], "stats") == 0) {
        SDL_Surface* s = loadRGB(argv[2]);
        if (!s) return fail("cannot read", argv[2]);
        printf("%d %d %.1f\n", s->w, s->h, meanBrightness(s));
        return 0;
    }
    if (argc == 4 && strcmp(argv[1], "diff") == 0) {
        SDL_Surface* a = loadRGB(argv[2]);
        SDL_Surface* b = loadRGB(argv[3]);
        if (!a || !b) return fail("cannot read", !a ? argv[2] : argv[3]);
        if (a->w != b->w || a->h != b->h) {
            printf("1\n");
            return 0;
        }
        int differ = 0, total = 0;
        for (int gy = 0; gy < 36; ++gy)
            for (int gx = 0; gx < 64; ++gx) {
                int x = (gx * 2 + 1) * a->w / 128, y = (gy * 2 + 1) * a->h / 72;
                ++total;
                if (rgbAt(a, x, y) != rgbAt(b, x, y)) ++differ;
            }
        printf("%.3f\n", (double)differ / total);
        return 0;
    }
    if (argc == 5 && strcmp(argv[1], "pixel") == 0) {
        SDL_Surface* s = loadRGB(argv[2]);
        if (!s) return fail("cannot read", argv[2]);
        int x = atoi(argv[3]), y = atoi(argv[4]);
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) return fail("pixel outside the picture", NULL);
        Uint32 c = rgbAt(s, x, y);
        printf("%u %u %u\n", (c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff);
        return 0;
    }
    fprintf(stderr, "usage: e2e_xshot grab WINDOW_ID OUT.png | stats F.png | diff A.png B.png | pixel F.png X Y\n");
    return 1;
}
