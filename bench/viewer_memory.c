/* The peak resident memory of a viewer in a host of its own: a process that links only the
 * library, as an app does (the command-line tools also carry GDAL and its libraries for
 * `import`, some 28 MiB resident that no host loads). It loads the course, draws, changes holes
 * and loads it again, then prints its peak in KiB. Usage: viewer_memory COURSE_FOLDER */
#include <golfview/golfview.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>

static int loaded = 0;
static void on_loaded(void* user) { (void)user, ++loaded; }

static int run(gv_viewer* viewer, int frames) {
    for (int i = 0; i < frames; ++i)
        if (gv_tick(viewer, 1.0 / 60.0) != GV_OK) return 0;
    return 1;
}

/* Ticks until the next hole-loaded callback. */
static int wait_hole(gv_viewer* viewer) {
    const int before = loaded;
    for (int i = 0; i < 2000 && loaded == before; ++i)
        if (gv_tick(viewer, 1.0 / 60.0) != GV_OK) return 0;
    return loaded > before;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: viewer_memory COURSE_FOLDER\n");
        return 2;
    }
    char load[4096];
    if (snprintf(load, sizeof load, "{\"FilesPath\": \"%s\", \"HoleNumber\": 1}", argv[1]) >=
        (int)sizeof load)
        return 2;
    gv_config config = {0};
    config.struct_size = sizeof config;
    config.draw_offscreen = 1;
    config.callbacks.hole_loaded = on_loaded;
    gv_viewer* viewer = NULL;
    if (gv_create(&config, &viewer) != GV_OK) return 1;
    int ok = gv_load_3d_view(viewer, load) == GV_OK && wait_hole(viewer) && run(viewer, 60);
    for (int hole = 2; ok && hole <= 4; ++hole) {
        char show[64];
        snprintf(show, sizeof show, "{\"HoleNumber\": %d}", hole);
        ok = gv_show_hole(viewer, show) == GV_OK && wait_hole(viewer) && run(viewer, 10);
    }
    ok = ok && gv_load_3d_view(viewer, load) == GV_OK && wait_hole(viewer) && run(viewer, 10);
    int width = 0, height = 0;
    static unsigned char pixels[1280 * 720 * 4];
    ok = ok && gv_read_pixels(viewer, pixels, sizeof pixels, &width, &height) == GV_OK;
    gv_destroy(viewer);
    if (!ok) {
        fprintf(stderr, "viewer_memory: the course did not load and draw\n");
        return 1;
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    printf("%ld\n", usage.ru_maxrss);
    return 0;
}
