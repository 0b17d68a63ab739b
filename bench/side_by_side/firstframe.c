/* Launches a program on the current X display and reports when its first frame shows:
 * the time from fork to the first moment one of its top-level windows (found by
 * _NET_WM_PID, or any new window when the program does not set it) is mapped and holds
 * a picture that is not one flat colour.
 *   firstframe OUT_FILE TIMEOUT_S PROGRAM [ARGS...]
 * Writes "pid=P window=0xW first_frame_ms=T" to OUT_FILE as soon as it is known, then
 * waits for the program and exits with its status. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int ignoreErrors(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static long windowPid(Display* d, Window w) {
    Atom prop = XInternAtom(d, "_NET_WM_PID", True);
    if (prop == None) return -1;
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(d, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data) {
        if (n == 1) pid = (long)*(unsigned long*)data;
        XFree(data);
    }
    return pid;
}

/* A mapped window of at least 64 x 64 whose picture is not one flat colour. */
static int showsPicture(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < 64 || a.height < 64) return 0;
    XImage* img = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long first = XGetPixel(img, 0, 0);
    int differs = 0;
    for (int y = 0; y < a.height && !differs; y += 7)
        for (int x = 0; x < a.width; x += 7)
            if (XGetPixel(img, x, y) != first) {
                differs = 1;
                break;
            }
    XDestroyImage(img);
    return differs;
}

/* Depth-first over the tree below `w`: the program's window that shows a picture. */
static Window findShown(Display* d, Window w, long pid, Window* initial, unsigned nInitial, int depth) {
    Window root, parent, *kids = NULL;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        int old = 0;
        for (unsigned k = 0; k < nInitial; ++k)
            if (initial[k] == kids[i]) old = 1;
        long p = windowPid(d, kids[i]);
        if (!old && (p == pid || p < 0) && showsPicture(d, kids[i])) found = kids[i];
        else if (depth < 2) found = findShown(d, kids[i], pid, initial, nInitial, depth + 1);
    }
    if (kids) XFree(kids);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: firstframe OUT_FILE TIMEOUT_S PROGRAM [ARGS...]\n");
        return 2;
    }
    const char* out = argv[1];
    const double timeoutMs = atof(argv[2]) * 1000;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "firstframe: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    Window root = DefaultRootWindow(d), r, p, *kids = NULL;
    unsigned nInitial = 0;
    XQueryTree(d, root, &r, &p, &kids, &nInitial);

    const double t0 = nowMs();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        perror("exec");
        _exit(127);
    }
    Window shown = 0;
    double t = 0;
    while ((t = nowMs() - t0) < timeoutMs) {
        shown = findShown(d, root, pid, kids, nInitial, 0);
        if (shown) break;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "firstframe: %s ended before showing a frame\n", argv[3]);
            return 1;
        }
        usleep(1000);
    }
    FILE* f = fopen(out, "w");
    if (f) {
        if (shown) fprintf(f, "pid=%d window=0x%lx first_frame_ms=%.1f\n", (int)pid, (unsigned long)shown, t);
        else fprintf(f, "pid=%d window=none first_frame_ms=timeout\n", (int)pid);
        fclose(f);
    }
    if (kids) XFree(kids);
    XCloseDisplay(d);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
