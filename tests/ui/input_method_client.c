/* A small input method for the Wayland tests: the client that weston starts
 * as its input method ([input-method] path in weston.ini), in place of its
 * on-screen keyboard. It types the way that keyboard does, through
 * zwp_input_method_context_v1: each SIGUSR1 is a tap on the letter "z",
 * which adds the letter to the text being composed (preedit, to be committed
 * as it stands) in the text field the compositor has activated it for.
 *
 * It writes its process id to $XDG_RUNTIME_DIR/brackwood-input-method.pid
 * and one line a happening to $XDG_RUNTIME_DIR/brackwood-input-method.log:
 * "activate", "deactivate", "preedit" or "no field" (a SIGUSR1 with no
 * activated field). */
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

#include "input-method-unstable-v1-client-protocol.h"

static volatile sig_atomic_t typed;
static struct zwp_input_method_context_v1* context;
static uint32_t serial;
static char composed[256];
static FILE* log_file;

static void note(const char* what) {
  fprintf(log_file, "%s\n", what);
  fflush(log_file);
}

static void on_surrounding_text(void* data, struct zwp_input_method_context_v1* c, const char* text, uint32_t cursor,
                                uint32_t anchor) {
  (void)data, (void)c, (void)text, (void)cursor, (void)anchor;
}
static void on_reset(void* data, struct zwp_input_method_context_v1* c) {
  (void)data, (void)c;
  composed[0] = '\0';
}
static void on_content_type(void* data, struct zwp_input_method_context_v1* c, uint32_t hint, uint32_t purpose) {
  (void)data, (void)c, (void)hint, (void)purpose;
}
static void on_invoke_action(void* data, struct zwp_input_method_context_v1* c, uint32_t button, uint32_t index) {
  (void)data, (void)c, (void)button, (void)index;
}
static void on_commit_state(void* data, struct zwp_input_method_context_v1* c, uint32_t s) {
  (void)data, (void)c;
  serial = s;
}
static void on_preferred_language(void* data, struct zwp_input_method_context_v1* c, const char* language) {
  (void)data, (void)c, (void)language;
}
static const struct zwp_input_method_context_v1_listener context_listener = {
    on_surrounding_text, on_reset, on_content_type, on_invoke_action, on_commit_state, on_preferred_language,
};

static void on_activate(void* data, struct zwp_input_method_v1* method, struct zwp_input_method_context_v1* c) {
  (void)data, (void)method;
  if (context != NULL) zwp_input_method_context_v1_destroy(context);
  context = c;
  serial = 0;
  composed[0] = '\0';
  zwp_input_method_context_v1_add_listener(context, &context_listener, NULL);
  note("activate");
}
static void on_deactivate(void* data, struct zwp_input_method_v1* method, struct zwp_input_method_context_v1* c) {
  (void)data, (void)method;
  if (c == context) context = NULL;
  zwp_input_method_context_v1_destroy(c);
  note("deactivate");
}
static const struct zwp_input_method_v1_listener method_listener = {on_activate, on_deactivate};

static void on_global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
  (void)version;
  if (strcmp(interface, zwp_input_method_v1_interface.name) == 0) {
    struct zwp_input_method_v1* method = wl_registry_bind(registry, name, &zwp_input_method_v1_interface, 1);
    zwp_input_method_v1_add_listener(method, &method_listener, data);
  }
}
static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener registry_listener = {on_global, on_global_remove};

static void on_usr1(int signal_number) {
  (void)signal_number;
  typed = 1;
}

static FILE* open_in_runtime(const char* name) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", runtime != NULL ? runtime : "/tmp", name);
  return fopen(path, "w");
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) return 1;
  log_file = open_in_runtime("brackwood-input-method.log");
  if (log_file == NULL) return 1;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_usr1;
  sigaction(SIGUSR1, &action, NULL);
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  FILE* pid_file = open_in_runtime("brackwood-input-method.pid");
  if (pid_file == NULL) return 1;
  fprintf(pid_file, "%ld\n", (long)getpid());
  fclose(pid_file);

  struct pollfd wayland = {wl_display_get_fd(display), POLLIN, 0};
  for (;;) {
    if (typed) {
      typed = 0;
      if (context != NULL && strlen(composed) + 1 < sizeof composed) {
        strcat(composed, "z");
        zwp_input_method_context_v1_preedit_string(context, serial, composed, composed);
        note("preedit");
      } else {
        note("no field");
      }
    }
    wl_display_flush(display);
    if (poll(&wayland, 1, 20) < 0 && errno != EINTR) return 1;
    if ((wayland.revents & POLLIN) != 0 && wl_display_dispatch(display) < 0) return 0;
    if ((wayland.revents & POLLIN) == 0 && wl_display_dispatch_pending(display) < 0) return 0;
  }
}
