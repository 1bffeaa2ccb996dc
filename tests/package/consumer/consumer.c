/* A minimal host written in C: load, run frames, unload, and report the unload callback. */
#include <golfview/golfview.h>

#include <stdio.h>

static int unloaded = 0;

static void on_unloaded(void* user_data) {
    (void)user_data;
    unloaded = 1;
}

int main(void) {
    gv_config config = {0};
    config.struct_size = sizeof config;
    config.callbacks.hole_unloaded = on_unloaded;
    gv_viewer* viewer = NULL;
    if (gv_create(&config, &viewer) != GV_OK) return 1;
    if (gv_load_3d_view(viewer, "{\"HoleNumber\": 1}") != GV_OK) return 2;
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 1.0 / 60.0);
    if (gv_unload_3d_view(viewer) != GV_OK) return 3;
    for (int i = 0; i < 3; ++i) gv_tick(viewer, 1.0 / 60.0);
    gv_destroy(viewer);
    printf("%s\n", unloaded ? "unloaded" : "no callback");
    return unloaded ? 0 : 4;
}
