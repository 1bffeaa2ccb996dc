/**
 * @file golfview.h
 * @brief golfview: an embeddable 3D golf-hole viewer. This C API is the only interface a host
 * needs.
 *
 * @par Threads
 * Every call runs on the caller's thread; a viewer must be used from one thread at a time.
 * Viewers on different threads share nothing.
 *
 * @par Errors
 * No C++ exception ever crosses this interface. Failures come back as a ::gv_status and, where
 * there is more to say, as a line in the viewer's log (gv_callbacks::log).
 *
 * @par Pointers
 * Every text and struct the host passes in stays the host's: it is read during the call and
 * copied where it is kept (the private key, the font path), so the host may free or reuse it
 * once the call returns. Texts the library hands out (gv_version(), gv_status_text()) are
 * static and live as long as the library is loaded. Texts passed to a callback live until the
 * callback returns: a host that keeps one copies it. A ::gv_viewer is the library's, from
 * gv_create() to gv_destroy().
 *
 * @par Callbacks
 * They run on the thread that is inside gv_tick() or a message call at the time. From a
 * callback the host may send messages (gv_load_3d_view(), gv_load_course(), gv_show_hole(),
 * gv_update_settings(), gv_unload_3d_view(), gv_send_message()), read gv_hole_info() and
 * gv_frame_count(), push input (gv_touch(), gv_mouse(), gv_set_touch_supported()) and
 * locations (gv_set_location_permission(), gv_push_location()), and call gv_destroy(): the
 * viewer is then destroyed when the call that ran the callback returns, and that call returns
 * normally. A callback must not call gv_tick(), gv_read_pixels(), gv_attach_native_window(),
 * gv_resize() or gv_detach_native_window(): the frame that runs it is still under way.
 *
 * @par Layouts
 * The structs a host fills or receives (::gv_config, ::gv_hole_data) start with
 * `struct_size`, which the host sets to `sizeof` the struct of the header it was built with.
 * Fields are only ever added at the end, and adding one changes the library's minor version
 * and with it its SONAME (`libgolfview.so.MAJOR.MINOR`).
 */
#ifndef GOLFVIEW_GOLFVIEW_H
#define GOLFVIEW_GOLFVIEW_H

#include "golfview/version.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @brief Marks the functions of the C API.
 *
 * GOLFVIEW_BUILDING is defined by the library's own build only: there the functions are
 * exported (default visibility; `dllexport` on Windows). A host sees plain declarations, and
 * imports them from the DLL on Windows.
 */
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

/**
 * @brief A viewer: the view, its messages and its drawing. Opaque; made by gv_create() and
 * owned by the library until gv_destroy().
 */
typedef struct gv_viewer gv_viewer;

/** @brief What a call did. gv_status_text() names each. */
typedef enum gv_status {
    /** Done. */
    GV_OK = 0,
    /** A null viewer, name or text where one is needed, or a value out of its range. */
    GV_ERROR_INVALID_ARGUMENT = 1,
    /** A JSON text (the preferences, a wrapped key) could not be read; the reason is logged
     * and nothing changed. */
    GV_ERROR_INVALID_JSON = 2,
    /** No active scene object has that name (or the control it needs is not there yet). */
    GV_ERROR_NO_SUCH_OBJECT = 3,
    /** The object does not take that message. */
    GV_ERROR_NO_SUCH_METHOD = 4,
    /** Anything else; the error is logged. */
    GV_ERROR_INTERNAL = 5,
    /** The window cannot be drawn into; the reason is logged. */
    GV_ERROR_NO_RENDERER = 6,
    /** There is no view (or no drawing) to act on. */
    GV_ERROR_NOT_LOADED = 7,
    /** A struct's `struct_size` is not this library's: the host was built against another
     * golfview.h. The reason is logged and nothing else of the struct was read. */
    GV_ERROR_VERSION_MISMATCH = 8
} gv_status;

/**
 * @brief The host's callbacks. Any may be null.
 *
 * They are called on the thread that is inside gv_tick() or a message call at the time; the
 * top of this file lists what they may call. Every one receives gv_callbacks::user_data as it
 * was given.
 */
typedef struct gv_callbacks {
    /** Handed to every callback; the library never reads or frees it. */
    void* user_data;
    /** A hole has been built and is on show (after a load or a hole change, and after a hole
     * the course lacks). */
    void (*hole_loaded)(void* user_data);
    /** The view has been unloaded (gv_unload_3d_view()). */
    void (*hole_unloaded)(void* user_data);
    /** New settings (gv_update_settings()) have been applied. */
    void (*settings_changed)(void* user_data);
    /** The user placed the layup marker (with the LayupPlanningEnabled preference): where, in
     * degrees. */
    void (*layup_planned)(void* user_data, double latitude, double longitude);
    /** One line of the viewer's log, valid until the callback returns. Without this callback,
     * log lines go to stderr. */
    void (*log)(void* user_data, const char* line);
    /** Once for each load or hole change that does not show what was asked, with the reason
     * (naming the file where one is at fault), valid until the callback returns. A course that
     * did not load (a missing folder, no key for an encrypted course, a wrong key, an
     * unreadable elevation file, an integrity record that is changed, missing or not the one
     * the IntegrityMAC preference names, files the record lists missing): no other callback
     * follows. A hole the course lacks, or a hole built without a file of the course it needs
     * (a layer or outline file that is there but was refused or could not be read): #hole_loaded
     * follows. */
    void (*load_failed)(void* user_data, const char* reason);
} gv_callbacks;

/**
 * @brief How a viewer is made (gv_create()). Zero for every field but gv_config::struct_size
 * gives the defaults.
 *
 * The library takes only its own layout's size and refuses any other with
 * ::GV_ERROR_VERSION_MISMATCH, reading nothing else of the struct. A smaller size would come
 * from an older header and a larger one from a newer header; but the SONAME changes with every
 * layout, so a host that loads this library under its SONAME was built with this layout, and
 * another size can only mean a header that is not the library's own (a stale copy, a binding
 * written by hand). Guessing which of its fields it meant would misread them.
 */
typedef struct gv_config {
    /** `sizeof(gv_config)`, set by the host. */
    size_t struct_size;
    /** The viewer's RSA private key in XML key-value form. Copied, kept only in memory and
     * wiped when the viewer is destroyed; the host's text may be freed once gv_create()
     * returns. May be null: encrypted courses then fail to load. */
    const char* private_key_xml;
    /** A TrueType font for every text, the labels' and the screen's; null for the built-in
     * DejaVu Sans Bold, compiled into the library (no font file is then read). Read once by
     * gv_create(), which keeps the font, not the path, and parsed by FreeType. A path that is no
     * readable TrueType font, or one without the capital H or a digit, fails gv_create(), the log
     * naming it. */
    const char* font_path;
    /** Width of the drawing surface in pixels, 1 to 16384; 0 with #height 0 for the default
     * 1280 x 720. */
    int width;
    /** Height of the drawing surface in pixels, 1 to 16384; 0 with #width 0 for the default. */
    int height;
    /** The host's callbacks, copied. */
    gv_callbacks callbacks;
    /** Non-zero: every gv_tick() draws the view off screen at that size (no window needed), for
     * gv_read_pixels(). A window attached later takes over. */
    int draw_offscreen;
    /** Non-zero: every terrain is drawn at full detail instead of at the level of detail its
     * distance needs (the reference for checking pictures and speed). The environment variable
     * `GOLFVIEW_TERRAIN_LOD=off`, read when the viewer is made, does the same. */
    int terrain_full_detail;
    /** Non-zero: holes keep their true shapes. By default the view's east-west axis is at the
     * equator's scale, which stretches every hole east-west by 1 / cos(latitude) (1.6 times in
     * Belgium); distances are right either way. */
    int true_shape;
    /** Non-zero: a frame whose picture is the one the window already shows presents nothing (no
     * copy into the window, no buffer swap), where by default every frame presents. For hosts
     * that pace their frames themselves (a display link, not the swap) and whose window keeps
     * its picture, as Android's surfaces do; a settled view then costs next to nothing. A host
     * whose window loses its picture (an X11 window uncovered without a compositor) calls
     * gv_resize() with the window's size: the next frame presents again. */
    int present_new_pictures_only;
    /** Non-zero: the golfer's view. Each hole's start view shows the whole hole from behind its
     * tee, fitted to the screen in landscape and portrait; the flag stands out; only the hole's
     * own hazards are labelled and no label covers another, the flag or a screen text; green,
     * fairway, tees, rough, water and bunkers are told apart at a glance. Implies #true_shape.
     * Zero: the view as it has always been drawn. */
    int golfer_view;
    /** Non-zero: elevation aids. Every distance label also shows the distance the shot plays
     * like, the ground distance plus the rise from the player (or the tee) to the target, one
     * unit of rise for one unit of distance in the labels' unit (a drop takes off), after an
     * up or down triangle: `152y ▲160y`. gv_hole_data gives the same numbers. In the golfer's
     * view each bunker and water the straight line from the player (or the tee) to the green's
     * centre crosses is labelled at its near edge (to reach it) and far edge (to carry it),
     * after the hazards' labels. A course without heights (no elevation file, or every height
     * equal) or a player off the hole's ground shows no plays-like number. The preferences key
     * `ElevationAids` turns them on too. Zero: nothing of them is drawn or computed.
     * Where the course has fine heights (green_heights.json, from `golfview import --dem` of a
     * raster of 2 m or finer) the view also draws arrows down the green's fall line and a line
     * with its slope in percent; elsewhere that line says it needs 2 m elevation. */
    int elevation_aids;
} gv_config;

/** @brief The name of the scene object that takes the host messages (gv_send_message()). */
#define GV_ENTRY_OBJECT "Hole3DViewController"

/**
 * @name Values of the preferences' DistanceUnit key
 * The JSON key counts from 1, as the host platform's enumeration does; ::gv_unit, which
 * gv_hole_info() reports, counts from 0. 0, the key's default, shows yards. Any other value
 * is refused: the log says so and the distances stay in the unit they were in.
 * @{
 */
/** Yards: labels read "150y". */
#define GV_PREF_DISTANCE_UNIT_YARD 1
/** Metres: labels read "137m". */
#define GV_PREF_DISTANCE_UNIT_METRE 2
/** @} */

/**
 * @brief The version of the library loaded, #GV_VERSION_STRING of its build (which may be newer
 * than the header the host was built with). Static.
 */
GV_API const char* gv_version(void);
/** @brief A short English name of `status` ("invalid JSON"); static. */
GV_API const char* gv_status_text(gv_status status);

/**
 * @brief Makes a viewer.
 *
 * @param config How; read during the call and not kept (see ::gv_config). Null makes a viewer
 *     with every default.
 * @param out_viewer Receives the viewer, or null when none was made.
 * @return ::GV_OK; ::GV_ERROR_VERSION_MISMATCH when `config->struct_size` is not
 *     `sizeof(gv_config)` (said on stderr: the host's log callback is not read);
 *     ::GV_ERROR_INVALID_ARGUMENT for a null `out_viewer` or sizes out of range;
 *     ::GV_ERROR_INTERNAL, with the reason in the log, when the font cannot be read or drawing
 *     off screen cannot start.
 */
GV_API gv_status gv_create(const gv_config* config, gv_viewer** out_viewer);
/**
 * @brief Destroys a viewer and frees all it holds (its key wiped first); null is ignored.
 *
 * From inside a callback the viewer is destroyed once the call that ran the callback returns.
 * The handle must not be used afterwards.
 */
GV_API void gv_destroy(gv_viewer* viewer);

/**
 * @brief Delivers a text message to the method of a named scene object, as the host platform
 * does.
 *
 * @param viewer The viewer.
 * @param object_name The object, e.g. #GV_ENTRY_OBJECT.
 * @param method The method, e.g. "ShowHole".
 * @param text Its argument (null: empty); for the four host messages a JSON preferences
 *     record.
 * @return ::GV_OK, ::GV_ERROR_NO_SUCH_OBJECT, ::GV_ERROR_NO_SUCH_METHOD, or the status of the
 *     method (::GV_ERROR_INVALID_JSON for preferences that cannot be read).
 */
GV_API gv_status gv_send_message(gv_viewer* viewer, const char* object_name, const char* method,
                                 const char* text);

/**
 * @brief The Load3DView message: loads the course the preferences record names and shows its
 * hole (the main page lists the keys).
 *
 * The record replaces the preferences the viewer had. gv_callbacks::hole_loaded follows once
 * the hole is built, or gv_callbacks::load_failed with the reason. Text that is no preferences
 * record returns ::GV_ERROR_INVALID_JSON, logs why and changes nothing.
 */
GV_API gv_status gv_load_3d_view(gv_viewer* viewer, const char* preferences_json);
/**
 * @brief Load3DView of a course folder, built from its parts.
 *
 * @param viewer The viewer.
 * @param folder The course folder (FilesPath), UTF-8.
 * @param hole The hole to show (HoleNumber), counted from 1.
 * @param wrapped_key_json The course's wrapped key: the JSON `golfview pack` prints
 *     (`{"EncryptedKey": "...", "EncryptedIV": "...", "IntegrityMAC": "..."}`), or null for a
 *     plain course. Its IntegrityMAC, when there, becomes the preference of that name: the
 *     course then loads only with the integrity record pack wrote.
 * @return As gv_load_3d_view(); ::GV_ERROR_INVALID_JSON, with the reason in the log and nothing
 *     loaded, for a wrapped key that is no JSON or lacks either text;
 *     ::GV_ERROR_INVALID_ARGUMENT for a null viewer or folder or a folder that is no UTF-8.
 *
 * The other preferences take their defaults; gv_update_settings() changes them afterwards.
 */
GV_API gv_status gv_load_course(gv_viewer* viewer, const char* folder, int hole,
                                const char* wrapped_key_json);
/**
 * @brief The ShowHole message: shows another hole of the course loaded.
 *
 * Takes HoleNumber, DistanceUnit, AutoZoomEnabled, LayupPlanningEnabled, GPSEnabled,
 * PinLatitude and PinLongitude from the record; the course and its key stay. Without a view
 * loaded it only updates the preferences the next load starts from.
 */
GV_API gv_status gv_show_hole(gv_viewer* viewer, const char* preferences_json);
/**
 * @brief The UpdateSettings message: as gv_show_hole() without the hole number.
 * gv_callbacks::settings_changed follows once applied.
 */
GV_API gv_status gv_update_settings(gv_viewer* viewer, const char* preferences_json);
/**
 * @brief The Unload3DView message: unloads the view (gv_callbacks::hole_unloaded follows).
 * @return ::GV_OK; with no view loaded, ::GV_ERROR_NOT_LOADED and the failure logged.
 */
GV_API gv_status gv_unload_3d_view(gv_viewer* viewer);

/**
 * @brief Runs one frame of `delta_seconds`: finite and 0 or more, else
 * ::GV_ERROR_INVALID_ARGUMENT.
 *
 * Call it at the display's rate: a view in which nothing has changed for a few frames is not
 * drawn again, and its frame presents the picture it shows (or nothing, with
 * gv_config::present_new_pictures_only). Not from a callback.
 */
GV_API gv_status gv_tick(gv_viewer* viewer, double delta_seconds);

/** @brief The most holes a course has; the size of gv_hole_data::holes. */
#define GV_MAX_HOLES 18
/** @brief The unit of the distances in ::gv_hole_data: the one the labels use. */
typedef enum gv_unit {
    /** Yards. */
    GV_UNIT_YARDS = 0,
    /** Metres. */
    GV_UNIT_METRES = 1
} gv_unit;
/**
 * @brief The value of a distance of ::gv_hole_data that the view does not know: no hole on
 * show, no green, no layup marker. Distances are never negative, so a host may test for any
 * value below 0; gv_hole_info() never answers NaN.
 */
#define GV_DISTANCE_NONE (-1.0)
/**
 * @brief What the view shows, filled by gv_hole_info() into the host's struct.
 *
 * Distances are in gv_hole_data::unit, #GV_DISTANCE_NONE where there is none (no hole on show,
 * no green, no layup marker).
 */
typedef struct gv_hole_data {
    /** `sizeof(gv_hole_data)`, set by the host before the call. */
    size_t struct_size;
    /** The hole on show, 0 while none: also after a hole the course lacks was asked for, and
     * while a hole is being built. */
    int hole;
    /** How many holes the course has. */
    int hole_count;
    /** Their numbers, the first #hole_count of these. */
    int holes[GV_MAX_HOLES];
    /** The unit of the distances below. */
    gv_unit unit;
    /** To the front of the green, from the tee or the player. */
    double front;
    /** To the centre of the green (the day's pin where one is set). */
    double centre;
    /** To the back of the green. */
    double back;
    /** To the layup marker, from the tee or the player. */
    double layup;
    /** What #front plays like with the elevation aids on (gv_config::elevation_aids): the
     * distance plus the rise to it, in #unit. #GV_DISTANCE_NONE with the aids off, without
     * heights, with the player off the hole's ground or without the distance itself. */
    double plays_like_front;
    /** What #centre plays like, as #plays_like_front. */
    double plays_like_centre;
    /** What #back plays like, as #plays_like_front. */
    double plays_like_back;
    /** What #layup plays like, as #plays_like_front. */
    double plays_like_layup;
} gv_hole_data;
/**
 * @brief Fills `info`, whose `struct_size` the host has set.
 * @return ::GV_OK; ::GV_ERROR_NOT_LOADED while no course is loaded (`info` then says so too);
 *     ::GV_ERROR_VERSION_MISMATCH, leaving `info` untouched and logging why, when
 *     `info->struct_size` is not `sizeof(gv_hole_data)`; ::GV_ERROR_INVALID_ARGUMENT for a
 *     null viewer or info.
 */
GV_API gv_status gv_hole_info(gv_viewer* viewer, gv_hole_data* info);

/**
 * @brief Copies the last frame drawn into the host's buffer: RGBA8, rows from the top.
 *
 * @param viewer The viewer.
 * @param rgba The host's buffer, at least width x height x 4 bytes.
 * @param capacity Its size in bytes.
 * @param width Receives the frame's width in pixels.
 * @param height Receives the frame's height in pixels.
 * @return ::GV_OK; ::GV_ERROR_INVALID_ARGUMENT (sizes still set) when the buffer is null or too
 *     small; ::GV_ERROR_NOT_LOADED when nothing draws (no window, not off screen). Not from a
 *     callback.
 */
GV_API gv_status gv_read_pixels(gv_viewer* viewer, unsigned char* rgba, size_t capacity, int* width,
                                int* height);

/**
 * @brief The phase of a touch (gv_touch()).
 */
typedef enum gv_touch_phase {
    /** A finger touches the screen. */
    GV_TOUCH_DOWN = 0,
    /** It moves. */
    GV_TOUCH_MOVE = 1,
    /** It leaves the screen. */
    GV_TOUCH_UP = 2,
    /** The system took the touch away (no tap follows). */
    GV_TOUCH_CANCEL = 3
} gv_touch_phase;
/**
 * @brief A touch, taking effect at the next frame.
 *
 * Positions are pixels of the drawing surface from its top-left corner, x to the right and y
 * down, as touch screens and windowing toolkits report them. At most 10 fingers are down at once:
 * a touch-down beyond them, or for a finger already down, is ignored. Between two frames a
 * touch-down is dropped after 1024 touch events, a move after 2048 (moves of one finger in a row
 * count once), an up or a cancel after 3072: a host that floods the viewer, or never lifts a
 * finger, makes no frame slower, and a flood of downs never keeps a finger from lifting.
 */
GV_API gv_status gv_touch(gv_viewer* viewer, int finger, gv_touch_phase phase, double x, double y);
/** @brief The mouse buttons, as bits of gv_mouse()'s `buttons`. */
typedef enum gv_mouse_button {
    /** The left button: taps and drags, as a finger. */
    GV_MOUSE_LEFT = 1,
    /** The right button: places the layup marker on a desktop. */
    GV_MOUSE_RIGHT = 2,
    /** The middle button. */
    GV_MOUSE_MIDDLE = 4
} gv_mouse_button;
/**
 * @brief The mouse position (as gv_touch()'s) and the buttons held down (::gv_mouse_button
 * bits or-ed together, 0 for none), taking effect at the next frame.
 */
GV_API gv_status gv_mouse(gv_viewer* viewer, double x, double y, int buttons);
/** @brief Whether the device has a touch screen (taps then come from touches, not the mouse). */
GV_API gv_status gv_set_touch_supported(gv_viewer* viewer, int supported);

/**
 * @brief The fly-over control: starts a fly-over of the hole on show, or stops a running one.
 * @return ::GV_ERROR_NO_SUCH_OBJECT while no hole view is loaded.
 */
GV_API gv_status gv_fly(gv_viewer* viewer);
/**
 * @brief Switches swipes between moving over the hole and turning the view.
 * @return ::GV_ERROR_NO_SUCH_OBJECT while no hole view is loaded.
 */
GV_API gv_status gv_toggle_input_mode(gv_viewer* viewer);

/**
 * @brief For hosts that own the location service: whether the user allows location for the
 * app. The view polls it once a frame.
 */
GV_API gv_status gv_set_location_permission(gv_viewer* viewer, int granted);
/**
 * @brief A new fix of the device's location in degrees (latitude -90 to 90, longitude -180 to
 * 180, else ::GV_ERROR_INVALID_ARGUMENT). The view polls it once a frame, with the GPSEnabled
 * preference.
 */
GV_API gv_status gv_push_location(gv_viewer* viewer, double latitude, double longitude);

/**
 * @brief Draws into a window the host made.
 *
 * @param viewer The viewer.
 * @param native_window EGL's native window of the platform: an `ANativeWindow*` on Android, an
 *     X11 `Window` id cast to a pointer on a Linux desktop (on the display that `DISPLAY`
 *     names). The viewer does not own it; the host keeps it alive until it detaches it or
 *     destroys the viewer.
 * @param width The window's width in pixels.
 * @param height The window's height in pixels.
 * @return ::GV_OK: from then on every gv_tick() draws the view into it and shows it;
 *     ::GV_ERROR_NO_RENDERER, with the reason in the log, for a handle that is no window.
 *
 * Attaching again replaces the previous window. Not from a callback.
 */
GV_API gv_status gv_attach_native_window(gv_viewer* viewer, void* native_window, int width,
                                         int height);
/** @brief The window's new size in pixels: the view is drawn at that size from the next frame. */
GV_API gv_status gv_resize(gv_viewer* viewer, int width, int height);
/** @brief Stops drawing into the window and frees what the drawing used; the view carries on. */
GV_API gv_status gv_detach_native_window(gv_viewer* viewer);

/** @brief The number of frames run so far (0 for a null viewer). */
GV_API long long gv_frame_count(const gv_viewer* viewer);

#ifdef __cplusplus
}
#endif

#endif /* GOLFVIEW_GOLFVIEW_H */
