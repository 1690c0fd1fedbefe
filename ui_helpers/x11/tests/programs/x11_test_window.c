/* A plain X11 client for the window tests: one top-level window with a
 * known caption and class, one child window, and the close request
 * (WM_DELETE_WINDOW) honoured by exiting.
 *
 *   x11_test_window CAPTION [CLASS] [--iconic] [--leader] [--placed]
 *
 * --leader adds what toolkits add: a client leader window titled like the
 * program, never mapped, above the program's window.  --placed asks for the
 * window's position (50, 60) as a user's position (WM_NORMAL_HINTS).
 *
 * Prints "ready <window id>" once the X server has made the window. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
  xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
  free(r);
  return a;
}

int main(int argc, char** argv) {
  const char* caption = argc > 1 ? argv[1] : "Ventana de prueba";
  const char* klass = argc > 2 && strncmp(argv[2], "--", 2) != 0 ? argv[2] : "PruebaClase";
  int iconic = 0, leader = 0, placed = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--iconic") == 0) iconic = 1;
    if (strcmp(argv[i], "--leader") == 0) leader = 1;
    if (strcmp(argv[i], "--placed") == 0) placed = 1;
  }

  xcb_connection_t* c = xcb_connect(NULL, NULL);
  if (xcb_connection_has_error(c)) return 2;
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_window_t w = xcb_generate_id(c);
  uint32_t values[2] = {s->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 50, 60, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(caption),
                      caption);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                      strlen(caption), caption);
  char cls[256];
  int n = snprintf(cls, sizeof cls, "%s%c%s", "x11_test_window", 0, klass);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, n + 1, cls);
  uint32_t pid = (uint32_t)getpid();
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                      strlen(host), host);
  xcb_atom_t del = atom(c, "WM_DELETE_WINDOW");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &del);

  if (placed) {
    /* flags USPosition | USSize, then x, y, width, height; the rest unset. */
    uint32_t hints[18] = {1 | 2, 50, 60, 200, 100};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
  }

  xcb_window_t child = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, child, w, 10, 10, 80, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    s->root_visual, 0, NULL);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, child, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 7, "Aceptar");
  xcb_map_window(c, child);

  if (leader) {
    xcb_window_t l = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, l, s->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, 0, NULL);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, l, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(caption),
                        caption);
    xcb_atom_t client_leader = atom(c, "WM_CLIENT_LEADER");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, l, client_leader, XCB_ATOM_WINDOW, 32, 1, &l);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, client_leader, XCB_ATOM_WINDOW, 32, 1, &l);
  }

  if (iconic) {
    /* No window manager in the tests: the client states it itself. */
    uint32_t state[2] = {3, 0};
    xcb_atom_t wm_state = atom(c, "WM_STATE");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wm_state, wm_state, 32, 2, state);
  } else {
    xcb_map_window(c, w);
  }
  /* A round trip: the server has made the window and shown it (or handed
   * its showing to the window manager) before the test is told, so that a
   * lookup right after "ready" finds it. */
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL));
  printf("ready %u\n", (unsigned)w);
  fflush(stdout);

  xcb_generic_event_t* e;
  while ((e = xcb_wait_for_event(c))) {
    if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      xcb_client_message_event_t* m = (xcb_client_message_event_t*)e;
      if (m->data.data32[0] == del) {
        free(e);
        xcb_disconnect(c);
        return 0;
      }
    }
    free(e);
  }
  return 0;
}
