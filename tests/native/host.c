/* A host that owns its window: an X11 window, the viewer drawing into it through the C API, and
 * the window's pixels read back from the X server. Usage: host COURSE_FOLDER */
#include <golfview/golfview.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

static int loaded = 0;
static char failure[1024];
static void on_loaded(void* user) { (void)user, ++loaded; }
static void on_failed(void* user, const char* reason) {
    (void)user;
    snprintf(failure, sizeof failure, "%s", reason);
}
static void on_log(void* user, const char* line) { (void)user, fprintf(stderr, "log: %s\n", line); }

static int fail(const char* what) {
    fprintf(stderr, "FAILED: %s\n", what);
    return 1;
}

/* Near-white pixels (text) in a box of the window, as the X server holds it. */
static int white(Display* display, Window window, int x0, int y0, int x1, int y1) {
    XImage* image = XGetImage(display, window, x0, y0, (unsigned)(x1 - x0), (unsigned)(y1 - y0),
                              AllPlanes, ZPixmap);
    if (image == NULL) return -1;
    int n = 0;
    for (int y = 0; y < y1 - y0; ++y) {
        for (int x = 0; x < x1 - x0; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned long r = (p & image->red_mask) >> 16, g = (p & image->green_mask) >> 8,
                                b = p & image->blue_mask;
            n += r > 220 && g > 220 && b > 220;
        }
    }
    XDestroyImage(image);
    return n;
}

/* Mean colour of a band of rows of the window, as the X server holds it. */
static void band(Display* display, Window window, int width, int y0, int y1, double rgb[3]) {
    XImage* image =
        XGetImage(display, window, 0, y0, (unsigned)width, (unsigned)(y1 - y0), AllPlanes, ZPixmap);
    rgb[0] = rgb[1] = rgb[2] = 0.0;
    if (image == NULL) return;
    for (int y = 0; y < y1 - y0; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            rgb[0] += (double)((p & image->red_mask) >> 16);
            rgb[1] += (double)((p & image->green_mask) >> 8);
            rgb[2] += (double)(p & image->blue_mask);
        }
    }
    const double n = (double)width * (y1 - y0);
    for (int c = 0; c < 3; ++c) rgb[c] /= n;
    XDestroyImage(image);
}

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: host COURSE_FOLDER");
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return fail("no X display");
    const int width = 640, height = 360;
    Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }

    gv_config config;
    memset(&config, 0, sizeof config);
    config.struct_size = sizeof config;
    config.width = width;
    config.height = height;
    config.callbacks.hole_loaded = on_loaded;
    config.callbacks.load_failed = on_failed;
    config.callbacks.log = on_log;
    /* This host paces its own frames, and an X server keeps a mapped window's picture until
     * something covers it. */
    config.present_new_pictures_only = 1;
    gv_viewer* viewer = NULL;
    if (gv_create(&config, &viewer) != GV_OK) return fail("gv_create");

    /* A handle that is no window is refused with a reason, and the viewer carries on. */
    if (gv_attach_native_window(viewer, (void*)(uintptr_t)0x7fffff0, width, height) !=
        GV_ERROR_NO_RENDERER) {
        return fail("a bogus window was accepted");
    }
    if (gv_attach_native_window(viewer, NULL, width, height) != GV_ERROR_INVALID_ARGUMENT) {
        return fail("a null window was accepted");
    }
    if (gv_attach_native_window(viewer, (void*)(uintptr_t)window, width, height) != GV_OK) {
        return fail("gv_attach_native_window");
    }

    /* A course that is not there: the host hears why. */
    if (gv_load_3d_view(viewer, "{\"FilesPath\": \"/no/such/course\", \"HoleNumber\": 1}") != GV_OK)
        return fail("gv_load_3d_view of a missing course");
    for (int i = 0; i < 60 && failure[0] == '\0'; ++i) gv_tick(viewer, 1.0 / 60.0);
    if (strstr(failure, "/no/such/course") == NULL) return fail("no reason for the failed load");
    printf("failure: %s\n", failure);

    char prefs[4096];
    snprintf(prefs, sizeof prefs, "{\"FilesPath\": \"%s\", \"HoleNumber\": 1}", argv[1]);
    if (gv_load_3d_view(viewer, prefs) != GV_OK) return fail("gv_load_3d_view");
    for (int i = 0; i < 600 && !loaded; ++i) gv_tick(viewer, 1.0 / 60.0);
    if (!loaded) return fail("the hole did not load");
    gv_hole_data info;
    info.struct_size = sizeof info;
    if (gv_hole_info(viewer, &info) != GV_OK || info.hole != 1 || info.hole_count < 1 ||
        !(info.centre > 0.0) || !(info.front <= info.centre && info.centre <= info.back)) {
        return fail("gv_hole_info");
    }
    printf("hole %d of %d: front %.1f centre %.1f back %.1f\n", info.hole, info.hole_count,
           info.front, info.centre, info.back);
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 1.0 / 60.0);
    XSync(display, False);

    /* The hole's number in white at the top-left, ground at the bottom: drawn, the right way up. */
    double ground[3];
    band(display, window, width, height - 60, height - 10, ground);
    const int top = white(display, window, 0, 0, 160, 50);
    const int bottom = white(display, window, 0, height - 50, 160, height);
    printf("text pixels top %d bottom %d, ground %.0f %.0f %.0f\n", top, bottom, ground[0],
           ground[1], ground[2]);
    if (!(top > 100 && bottom == 0)) return fail("no hole number at the top of the window");
    if (!(ground[1] > ground[0] && ground[1] > ground[2]))
        return fail("no ground at the bottom of the window");

    /* Settled frames present nothing: the window keeps the picture it was shown. */
    for (int i = 0; i < 30; ++i) gv_tick(viewer, 1.0 / 60.0);
    XSync(display, False);
    if (white(display, window, 0, 0, 160, 50) <= 100)
        return fail("the window lost its picture while the view stood still");

    /* Resized by the host: the view follows at the new size. */
    XResizeWindow(display, window, 480, 270);
    XSync(display, False);
    if (gv_resize(viewer, 480, 270) != GV_OK) return fail("gv_resize");
    if (gv_resize(viewer, 0, 270) != GV_ERROR_INVALID_ARGUMENT)
        return fail("a zero width was accepted");
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 1.0 / 60.0);
    XSync(display, False);
    if (white(display, window, 0, 0, 160, 50) <= 100)
        return fail("no hole number after the resize");

    if (gv_detach_native_window(viewer) != GV_OK) return fail("gv_detach_native_window");
    if (gv_tick(viewer, 1.0 / 60.0) != GV_OK) return fail("a frame after the detach");
    gv_destroy(viewer);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    printf("native window: ok\n");
    return 0;
}
