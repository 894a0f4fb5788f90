// The game program loads its large shared libraries (SDL, GL, Cairo and Pango, curl, SQLite,
// libcrypto: about a hundred objects with what they need) when it first calls into one, not at its
// start: a run that never opens a window, draws text or goes online (the scripted headless race)
// never loads them. Each listed function is defined here as a jump through a slot; the slot first
// holds a stub that opens the library, finds the function, puts it in the slot and jumps to it with
// the caller's registers intact. Only the program links this file: the tests link the libraries.

#include <dlfcn.h>

#include <mutex>

#include "app/program/deferred_library_functions.h"
#include "platform/base/log.h"

namespace {

// As the trampolines lay it out: the function (the stub until found), its name and its library's.
struct DeferredSlot {
  void* function;
  const char* name;
  const char* library;
};

}  // namespace

// Called by the stub with the slot of the function called; returns the function.
extern "C" void* dustrek_deferred_resolve(DeferredSlot* slot) {
  static std::mutex mutex;
  const std::lock_guard<std::mutex> lock(mutex);
  // A library stays open for the rest of the run; opening it again only finds it.
  void* library = dlopen(slot->library, RTLD_LAZY | RTLD_LOCAL);
  if (!library) FATAL("cannot load %s: %s", slot->library, dlerror());
  void* function = dlsym(library, slot->name);
  if (!function) FATAL("%s has no function %s: %s", slot->library, slot->name, dlerror());
  __atomic_store_n(&slot->function, function, __ATOMIC_RELEASE);
  return function;
}

// The stub keeps every register a call may pass arguments in (rax counts a variadic call's vector
// registers) and jumps to the function once found; r11 holds the slot.
asm(R"(
  .pushsection .text
  .type dustrek_deferred_stub, @function
dustrek_deferred_stub:
  pushq %rbp
  movq %rsp, %rbp
  pushq %rdi
  pushq %rsi
  pushq %rdx
  pushq %rcx
  pushq %r8
  pushq %r9
  pushq %rax
  pushq %r10
  andq $-16, %rsp
  subq $128, %rsp
  movdqa %xmm0, 0(%rsp)
  movdqa %xmm1, 16(%rsp)
  movdqa %xmm2, 32(%rsp)
  movdqa %xmm3, 48(%rsp)
  movdqa %xmm4, 64(%rsp)
  movdqa %xmm5, 80(%rsp)
  movdqa %xmm6, 96(%rsp)
  movdqa %xmm7, 112(%rsp)
  movq %r11, %rdi
  call dustrek_deferred_resolve
  movq %rax, %r11
  movdqa 0(%rsp), %xmm0
  movdqa 16(%rsp), %xmm1
  movdqa 32(%rsp), %xmm2
  movdqa 48(%rsp), %xmm3
  movdqa 64(%rsp), %xmm4
  movdqa 80(%rsp), %xmm5
  movdqa 96(%rsp), %xmm6
  movdqa 112(%rsp), %xmm7
  leaq -64(%rbp), %rsp
  popq %r10
  popq %rax
  popq %r9
  popq %r8
  popq %rcx
  popq %rdx
  popq %rsi
  popq %rdi
  popq %rbp
  jmp *%r11
  .size dustrek_deferred_stub, . - dustrek_deferred_stub
  .popsection
)");

// A library's name, and one function of it: its slot, its name and its trampoline (hidden, so that
// the libraries never bind to it).
// clang-format off
#define DEFERRED_LIBRARY(label, soname)                                                    \
  asm(".pushsection .rodata\n"                                                             \
      ".Llibrary_" label ": .asciz \"" soname "\"\n"                                       \
      ".popsection\n");
#define DEFERRED_FUNCTION(label, name)                                                     \
  asm(".pushsection .data\n"                                                               \
      ".balign 8\n"                                                                        \
      ".Lslot_" #name ": .quad .Lstub_" #name ", .Lname_" #name ", .Llibrary_" label "\n"  \
      ".popsection\n"                                                                      \
      ".pushsection .rodata\n"                                                             \
      ".Lname_" #name ": .asciz \"" #name "\"\n"                                           \
      ".popsection\n"                                                                      \
      ".pushsection .text\n"                                                               \
      ".globl " #name "\n"                                                                 \
      ".hidden " #name "\n"                                                                \
      ".type " #name ", @function\n"                                                       \
      #name ":\n"                                                                          \
      "  jmp *.Lslot_" #name "(%rip)\n"                                                    \
      ".Lstub_" #name ":\n"                                                                \
      "  leaq .Lslot_" #name "(%rip), %r11\n"                                              \
      "  jmp dustrek_deferred_stub\n"                                                      \
      ".size " #name ", . - " #name "\n"                                                   \
      ".popsection\n");
// clang-format on

#define SDL_FUNCTION(name) DEFERRED_FUNCTION("sdl", name)
#define EGL_FUNCTION(name) DEFERRED_FUNCTION("egl", name)
#define GLES_FUNCTION(name) DEFERRED_FUNCTION("gles", name)
#define CURL_FUNCTION(name) DEFERRED_FUNCTION("curl", name)
#define SQLITE_FUNCTION(name) DEFERRED_FUNCTION("sqlite", name)
#define CRYPTO_FUNCTION(name) DEFERRED_FUNCTION("crypto", name)
#define CAIRO_FUNCTION(name) DEFERRED_FUNCTION("cairo", name)
#define PANGO_FUNCTION(name) DEFERRED_FUNCTION("pango", name)
#define PANGOCAIRO_FUNCTION(name) DEFERRED_FUNCTION("pangocairo", name)
#define GOBJECT_FUNCTION(name) DEFERRED_FUNCTION("gobject", name)
#define GLIB_FUNCTION(name) DEFERRED_FUNCTION("glib", name)

DEFERRED_LIBRARY("sdl", "libSDL2-2.0.so.0")
DEFERRED_LIBRARY("egl", "libEGL.so.1")
DEFERRED_LIBRARY("gles", "libGLESv2.so.2")
DEFERRED_LIBRARY("curl", "libcurl.so.4")
DEFERRED_LIBRARY("sqlite", "libsqlite3.so.0")
DEFERRED_LIBRARY("crypto", "libcrypto.so.3")
DEFERRED_LIBRARY("cairo", "libcairo.so.2")
DEFERRED_LIBRARY("pango", "libpango-1.0.so.0")
DEFERRED_LIBRARY("pangocairo", "libpangocairo-1.0.so.0")
DEFERRED_LIBRARY("gobject", "libgobject-2.0.so.0")
DEFERRED_LIBRARY("glib", "libglib-2.0.so.0")

DEFERRED_SDL(SDL_FUNCTION)
DEFERRED_EGL(EGL_FUNCTION)
DEFERRED_GLES(GLES_FUNCTION)
DEFERRED_CURL(CURL_FUNCTION)
DEFERRED_SQLITE(SQLITE_FUNCTION)
DEFERRED_CRYPTO(CRYPTO_FUNCTION)
DEFERRED_CAIRO(CAIRO_FUNCTION)
DEFERRED_PANGO(PANGO_FUNCTION)
DEFERRED_PANGOCAIRO(PANGOCAIRO_FUNCTION)
DEFERRED_GOBJECT(GOBJECT_FUNCTION)
DEFERRED_GLIB(GLIB_FUNCTION)
