/**
 * @file golfview.h
 * golfview: an embeddable 3D golf-hole viewer. This C API is the only interface a host needs.
 *
 * Threads: every call runs on the caller's thread; a viewer must be used from one thread at a
 * time. Viewers on different threads share nothing.
 *
 * Errors: no C++ exception ever crosses this interface. Failures come back as a gv_status and,
 * where there is more to say, as a line in the viewer's log (the log callback).
 *
 * Pointers: every text and struct the host passes in is read during the call and copied where
 * it is kept (the private key, the font path); the host may free it when the call returns.
 * Texts the viewer hands out (gv_version, gv_status_text) are static. Texts passed to a
 * callback live until the callback returns.
 *
 * Callbacks run on the thread inside gv_tick or a message call. From a callback the host may
 * send messages (gv_load_3d_view, gv_show_hole, gv_update_settings, gv_unload_3d_view,
 * gv_send_message), read gv_hole_info, push input and locations, and call gv_destroy: the
 * viewer is then destroyed when the call that ran the callback returns, and that call returns
 * normally. It must not call gv_tick from a callback.
 */
#ifndef GOLFVIEW_GOLFVIEW_H
#define GOLFVIEW_GOLFVIEW_H

#include "golfview/version.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* GOLFVIEW_BUILDING is defined by the library's own build only: there the API is exported; a
 * host sees plain declarations (imports from the DLL on Windows). */
#if defined(_WIN32)
#if defined(GOLFVIEW_BUILDING)
#define GV_API __declspec(dllexport)
#else
#define GV_API __declspec(dllimport)
#endif
#elif defined(GOLFVIEW_BUILDING)
#define GV_API __attribute__((visibility("default")))
#else
#define GV_API
#endif

typedef struct gv_viewer gv_viewer;

typedef enum gv_status {
    GV_OK = 0,
    GV_ERROR_INVALID_ARGUMENT = 1, /* a null viewer, name or text where one is needed */
    GV_ERROR_INVALID_JSON = 2,     /* the preferences text could not be read; it is logged */
    GV_ERROR_NO_SUCH_OBJECT = 3,   /* no active scene object has that name */
    GV_ERROR_NO_SUCH_METHOD = 4,   /* the object does not take that message */
    GV_ERROR_INTERNAL = 5,         /* anything else; the error is logged */
    GV_ERROR_NO_RENDERER = 6,      /* the window cannot be drawn into; the reason is logged */
    GV_ERROR_NOT_LOADED = 7,       /* there is no view (or no drawing) to act on */
    GV_ERROR_VERSION_MISMATCH = 8  /* a struct's struct_size is not this library's: the host was
                                      built against another golfview.h; nothing was read */
} gv_status;

/* Host callbacks. Any may be null. They are called on the thread that is inside gv_tick or a
 * message call at the time; see the top of this file for what they may call. */
typedef struct gv_callbacks {
    void* user_data;
    void (*hole_loaded)(void* user_data);
    void (*hole_unloaded)(void* user_data);
    void (*settings_changed)(void* user_data);
    void (*layup_planned)(void* user_data, double latitude, double longitude);
    /* One line of the viewer's log. Without it, log lines go to stderr. */
    void (*log)(void* user_data, const char* line);
    /* Once for each load or hole change that does not show what was asked, with the reason
     * (naming the file where one is at fault). A course that did not load (a missing folder,
     * no key for an encrypted course, a wrong key, an unreadable elevation file): no other
     * callback follows. A hole the course lacks: hole_loaded follows. */
    void (*load_failed)(void* user_data, const char* reason);
} gv_callbacks;

/* The structs a host fills or receives start with struct_size, which the host sets to
 * sizeof(the struct) of the header it was built with. Fields are only ever added at the end, and
 * adding one changes the library's minor version and so its SONAME (MAJOR.MINOR).
 *
 * The library takes only the size of its own layout and refuses any other with
 * GV_ERROR_VERSION_MISMATCH and a log line naming both sizes, reading nothing else of the
 * struct. A smaller size would be a header older than this library and a larger one a newer
 * header; since the SONAME changes with every layout, a host that loads this library under its
 * SONAME was built with this layout, and another size can only mean a header that is not the
 * library's own (a stale copy, a binding written by hand). Guessing which fields it meant would
 * misread them, so nothing is guessed. */
typedef struct gv_config {
    /* sizeof(gv_config), set by the host. */
    size_t struct_size;
    /* The viewer's RSA private key in XML key-value form. Copied, kept only in memory and wiped
     * when the viewer is destroyed. May be null: encrypted courses then fail to load. */
    const char* private_key_xml;
    /* A TrueType font for every text, the labels' and the screen's; null for the built-in
     * DejaVu Sans Bold, compiled into the library (no font file is then read). A path that is
     * no readable TrueType font fails gv_create, the log naming it. */
    const char* font_path;
    /* Size of the drawing surface in pixels, 1 to 16384 each; both 0 for the default 1280 x
     * 720. */
    int width;
    int height;
    gv_callbacks callbacks;
    /* Non-zero: every gv_tick draws the view off screen at that size (no window needed), for
     * gv_read_pixels. A window attached later takes over. */
    int draw_offscreen;
    /* Non-zero: every terrain is drawn at full detail instead of at the level of detail its
     * distance needs (the reference for checking pictures and speed). The environment variable
     * GOLFVIEW_TERRAIN_LOD=off, read when the viewer is made, does the same. */
    int terrain_full_detail;
    /* Non-zero: holes keep their true shapes. By default the view's east-west axis is at the
     * equator's scale, which stretches every hole east-west by 1 / cos(latitude) (1.6 times in
     * Belgium); distances are right either way. */
    int true_shape;
    /* Non-zero: a frame whose picture is the one the window already shows presents nothing (no
     * copy into the window, no buffer swap), where by default every frame presents. For hosts
     * that pace their frames themselves (a display link, not the swap) and whose window keeps
     * its picture, as Android's surfaces do; a settled view then costs next to nothing. A host
     * whose window loses its picture (an X11 window uncovered without a compositor) calls
     * gv_resize with the window's size: the next frame presents again. */
    int present_new_pictures_only;
    /* Non-zero: the golfer's view. Each hole's start view shows the whole hole from behind its
     * tee, fitted to the screen in landscape and portrait; the flag stands out; only the hole's
     * own hazards are labelled and no label covers another, the flag or a screen text; green,
     * fairway, tees, rough, water and bunkers are told apart at a glance. Implies true_shape.
     * Zero: the view as it has always been drawn. */
    int golfer_view;
} gv_config;

/* The name of the scene object that takes the host messages. */
#define GV_ENTRY_OBJECT "Hole3DViewController"

/* GV_VERSION_STRING of the library loaded (which may be newer than the header). */
GV_API const char* gv_version(void);
GV_API const char* gv_status_text(gv_status status);

/* Makes a viewer; a null config makes one with every default. GV_ERROR_VERSION_MISMATCH when
 * config->struct_size is not sizeof(gv_config) (said on stderr: the host's log callback is not
 * read); GV_ERROR_INVALID_ARGUMENT for sizes out of range; GV_ERROR_INTERNAL, with the reason
 * in the log, when the font cannot be read or drawing off screen cannot start. */
GV_API gv_status gv_create(const gv_config* config, gv_viewer** out_viewer);
/* Destroys a viewer; from inside a callback, once the call that ran the callback returns. */
GV_API void gv_destroy(gv_viewer* viewer);

/* Delivers a text message to the method of a named scene object, as the host platform does. */
GV_API gv_status gv_send_message(gv_viewer* viewer, const char* object_name, const char* method,
                                 const char* text);

/* The four host messages; the text is a JSON preferences record. gv_unload_3d_view with no
 * view loaded logs the failure and returns GV_ERROR_NOT_LOADED. */
GV_API gv_status gv_load_3d_view(gv_viewer* viewer, const char* preferences_json);
GV_API gv_status gv_show_hole(gv_viewer* viewer, const char* preferences_json);
GV_API gv_status gv_update_settings(gv_viewer* viewer, const char* preferences_json);
GV_API gv_status gv_unload_3d_view(gv_viewer* viewer);

/* Runs one frame of delta_seconds: finite and 0 or more, else GV_ERROR_INVALID_ARGUMENT. Call
 * it at the display's rate: a view in which nothing has changed for a few frames is not drawn
 * again, and its frame presents the picture it shows (or nothing, with
 * present_new_pictures_only). */
GV_API gv_status gv_tick(gv_viewer* viewer, double delta_seconds);

/* What the view shows. Distances are in the unit the labels use (GV_UNIT_*), NaN where there is
 * none (no green, no layup marker). */
#define GV_MAX_HOLES 18
typedef enum gv_unit { GV_UNIT_YARDS = 0, GV_UNIT_METRES = 1 } gv_unit;
typedef struct gv_hole_data {
    size_t struct_size;      /* sizeof(gv_hole_data), set by the host before the call */
    int hole;                /* the hole on show, 0 while none */
    int hole_count;          /* how many holes the course has */
    int holes[GV_MAX_HOLES]; /* their numbers, the first hole_count of these */
    gv_unit unit;
    double front, centre, back; /* of the green, from the tee or the player */
    double layup;               /* of the layup marker, from the tee or the player */
} gv_hole_data;
/* Fills `info`; GV_ERROR_NOT_LOADED while no course is loaded (info then says so too).
 * GV_ERROR_VERSION_MISMATCH, leaving `info` untouched, when info->struct_size is not
 * sizeof(gv_hole_data). */
GV_API gv_status gv_hole_info(gv_viewer* viewer, gv_hole_data* info);

/* The last frame drawn, RGBA8, rows from the top, into the host's buffer of `capacity` bytes.
 * `width` and `height` receive its size; GV_ERROR_INVALID_ARGUMENT (sizes still set) when the
 * buffer is too small, GV_ERROR_NOT_LOADED when nothing draws (no window, not off screen). */
GV_API gv_status gv_read_pixels(gv_viewer* viewer, unsigned char* rgba, size_t capacity, int* width,
                                int* height);

/* Pointer input, taking effect at the next frame. Positions are pixels of the drawing surface
 * from its top-left corner, x to the right and y down, as touch screens and windowing toolkits
 * report them. */
typedef enum gv_touch_phase {
    GV_TOUCH_DOWN = 0,
    GV_TOUCH_MOVE = 1,
    GV_TOUCH_UP = 2,
    GV_TOUCH_CANCEL = 3
} gv_touch_phase;
GV_API gv_status gv_touch(gv_viewer* viewer, int finger, gv_touch_phase phase, double x, double y);
/* The mouse buttons, as bits of gv_mouse's `buttons`. */
typedef enum gv_mouse_button {
    GV_MOUSE_LEFT = 1,
    GV_MOUSE_RIGHT = 2,
    GV_MOUSE_MIDDLE = 4
} gv_mouse_button;
/* The mouse position and the buttons held down (GV_MOUSE_* or-ed together, 0 for none). */
GV_API gv_status gv_mouse(gv_viewer* viewer, double x, double y, int buttons);
/* Whether the device has a touch screen (taps then come from touches, not the mouse). */
GV_API gv_status gv_set_touch_supported(gv_viewer* viewer, int supported);

/* The fly-over control: starts a fly-over of the hole on show, or stops a running one. */
GV_API gv_status gv_fly(gv_viewer* viewer);
/* Switches swipes between moving over the hole and turning the view. */
GV_API gv_status gv_toggle_input_mode(gv_viewer* viewer);

/* The device location, for hosts that own the location service: whether the user allows
 * location for the app, and each new fix in degrees. The view polls them once a frame. */
GV_API gv_status gv_set_location_permission(gv_viewer* viewer, int granted);
GV_API gv_status gv_push_location(gv_viewer* viewer, double latitude, double longitude);

/* Drawing into a window the host made: `native_window` is EGL's native window of the platform,
 * an ANativeWindow* on Android, an X11 Window id cast to a pointer on a Linux desktop (on the
 * display that DISPLAY names). The viewer does not own it; the host keeps it alive until it
 * detaches it or destroys the viewer. From then on every gv_tick draws the view into it and
 * shows it. Attaching again replaces the previous window. */
GV_API gv_status gv_attach_native_window(gv_viewer* viewer, void* native_window, int width,
                                         int height);
/* The window's new size in pixels: the view is drawn at that size from the next frame. */
GV_API gv_status gv_resize(gv_viewer* viewer, int width, int height);
/* Stops drawing into the window and frees what the drawing used; the view carries on. */
GV_API gv_status gv_detach_native_window(gv_viewer* viewer);

/* The number of frames run so far. */
GV_API long long gv_frame_count(const gv_viewer* viewer);

#ifdef __cplusplus
}
#endif

#endif /* GOLFVIEW_GOLFVIEW_H */
