/*
 * Names, library by library, the functions that deferred_libraries.cpp turns into trampolines.
 * Each list is a macro that takes another macro, X, and applies it to its names; the .cpp passes
 * one that adds the library's label and emits the slot, the stub and the hidden symbol. A name may
 * stand just once across all the lists, because its symbols are built from the name alone and a
 * second set would not assemble. An entry must be a function, not a variable, as the trampoline
 * jumps to it. A new library needs a list here, and a label, a wrapper macro and an expansion
 * there.
 */
#pragma once

// The functions the game calls in the shared libraries it loads on first use (deferred_libraries.cpp),
// one list per library. A function missing from its list makes the linker tie the library to the
// program's start again (the headless race's test of the libraries loaded then fails): add it here.

#define DEFERRED_SDL(X)                    \
  X(SDL_CloseAudioDevice)                  \
  X(SDL_CreateWindow)                      \
  X(SDL_DestroyWindow)                     \
  X(SDL_DisableScreenSaver)                \
  X(SDL_EnableScreenSaver)                 \
  X(SDL_GL_CreateContext)                  \
  X(SDL_GL_DeleteContext)                  \
  X(SDL_GL_GetCurrentWindow)               \
  X(SDL_GL_GetDrawableSize)                \
  X(SDL_GL_MakeCurrent)                    \
  X(SDL_GL_SetAttribute)                   \
  X(SDL_GL_SetSwapInterval)                \
  X(SDL_GL_SwapWindow)                     \
  X(SDL_GameControllerClose)               \
  X(SDL_GameControllerGetAxis)             \
  X(SDL_GameControllerGetAxisFromString)   \
  X(SDL_GameControllerGetButton)           \
  X(SDL_GameControllerGetButtonFromString) \
  X(SDL_GameControllerGetJoystick)         \
  X(SDL_GameControllerHasAxis)             \
  X(SDL_GameControllerName)                \
  X(SDL_GameControllerOpen)                \
  X(SDL_GameControllerSetPlayerIndex)      \
  X(SDL_GameControllerUpdate)              \
  X(SDL_GetClipboardText)                  \
  X(SDL_GetCurrentAudioDriver)             \
  X(SDL_GetCurrentVideoDriver)             \
  X(SDL_GetDisplayOrientation)             \
  X(SDL_GetError)                          \
  X(SDL_GetHint)                           \
  X(SDL_GetKeyFromScancode)                \
  X(SDL_GetScancodeFromName)               \
  X(SDL_GetTicks)                          \
  X(SDL_GetWindowDisplayMode)              \
  X(SDL_GetWindowFlags)                    \
  X(SDL_GetWindowID)                       \
  X(SDL_GetWindowSize)                     \
  X(SDL_InitSubSystem)                     \
  X(SDL_JoystickAttachVirtualEx)           \
  X(SDL_JoystickClose)                     \
  X(SDL_JoystickDetachVirtual)             \
  X(SDL_JoystickGetDeviceInstanceID)       \
  X(SDL_JoystickInstanceID)                \
  X(SDL_JoystickOpen)                      \
  X(SDL_JoystickSetVirtualAxis)            \
  X(SDL_JoystickSetVirtualButton)          \
  X(SDL_NumJoysticks)                      \
  X(SDL_NumSensors)                        \
  X(SDL_OpenAudioDevice)                   \
  X(SDL_PauseAudioDevice)                  \
  X(SDL_PollEvent)                         \
  X(SDL_PushEvent)                         \
  X(SDL_QuitSubSystem)                     \
  X(SDL_RegisterEvents)                    \
  X(SDL_SensorClose)                       \
  X(SDL_SensorGetData)                     \
  X(SDL_SensorGetDeviceType)               \
  X(SDL_SensorOpen)                        \
  X(SDL_SensorUpdate)                      \
  X(SDL_SetClipboardText)                  \
  X(SDL_StartTextInput)                    \
  X(SDL_StopTextInput)                     \
  X(SDL_WaitEventTimeout)                  \
  X(SDL_WasInit)                           \
  X(SDL_free)                              \
  X(SDL_memset)

// The lookup runs for each function at its own first call, not when the library opens. A libEGL
// without eglGetPlatformDisplay, say, therefore opens normally and goes to FATAL just when that
// function is called. The last entry of a list has no backslash: a name added after it needs one
// on the line before, or the macro ends too early.
#define DEFERRED_EGL(X)    \
  X(eglBindAPI)            \
  X(eglChooseConfig)       \
  X(eglCreateContext)      \
  X(eglDestroyContext)     \
  X(eglGetError)           \
  X(eglGetPlatformDisplay) \
  X(eglInitialize)         \
  X(eglMakeCurrent)        \
  X(eglTerminate)

// Some of these take more integer arguments than the six registers hold, and the rest travel on
// the stack: glTexImage2D has nine, so three lie there, and glBlitFramebuffer has ten, so four do.
// The stub puts rsp and rbp back before it jumps, so the function finds them where the caller left
// them. Float arguments, as in glUniform4f, come in xmm0 to xmm3 and are saved too. Finding a
// function needs no current context, though calling it does. Each first call takes the mutex and a
// lookup, so a first frame pays for each function it uses.
#define DEFERRED_GLES(X)                   \
  X(glActiveTexture)                       \
  X(glAttachShader)                        \
  X(glBindAttribLocation)                  \
  X(glBindBuffer)                          \
  X(glBindFramebuffer)                     \
  X(glBindRenderbuffer)                    \
  X(glBindTexture)                         \
  X(glBindVertexArray)                     \
  X(glBlendColor)                          \
  X(glBlendEquation)                       \
  X(glBlendEquationSeparate)               \
  X(glBlendFunc)                           \
  X(glBlendFuncSeparate)                   \
  X(glBlitFramebuffer)                     \
  X(glBufferData)                          \
  X(glBufferSubData)                       \
  X(glCheckFramebufferStatus)              \
  X(glClear)                               \
  X(glClearColor)                          \
  X(glClearDepthf)                         \
  X(glClearStencil)                        \
  X(glClientWaitSync)                      \
  X(glColorMask)                           \
  X(glCompileShader)                       \
  X(glCompressedTexImage2D)                \
  X(glCopyTexSubImage2D)                   \
  X(glCreateProgram)                       \
  X(glCreateShader)                        \
  X(glCullFace)                            \
  X(glDeleteBuffers)                       \
  X(glDeleteFramebuffers)                  \
  X(glDeleteProgram)                       \
  X(glDeleteRenderbuffers)                 \
  X(glDeleteShader)                        \
  X(glDeleteSync)                          \
  X(glDeleteTextures)                      \
  X(glDeleteVertexArrays)                  \
  X(glDepthFunc)                           \
  X(glDepthMask)                           \
  X(glDepthRangef)                         \
  X(glDetachShader)                        \
  X(glDisable)                             \
  X(glDisableVertexAttribArray)            \
  X(glDrawArrays)                          \
  X(glDrawElements)                        \
  X(glEnable)                              \
  X(glEnableVertexAttribArray)             \
  X(glFenceSync)                           \
  X(glFinish)                              \
  X(glFlush)                               \
  X(glFlushMappedBufferRange)              \
  X(glFramebufferRenderbuffer)             \
  X(glFramebufferTexture2D)                \
  X(glFrontFace)                           \
  X(glGenBuffers)                          \
  X(glGenFramebuffers)                     \
  X(glGenRenderbuffers)                    \
  X(glGenTextures)                         \
  X(glGenVertexArrays)                     \
  X(glGenerateMipmap)                      \
  X(glGetActiveAttrib)                     \
  X(glGetActiveUniform)                    \
  X(glGetAttribLocation)                   \
  X(glGetBooleanv)                         \
  X(glGetBufferParameteriv)                \
  X(glGetError)                            \
  X(glGetFloatv)                           \
  X(glGetFramebufferAttachmentParameteriv) \
  X(glGetIntegerv)                         \
  X(glGetProgramInfoLog)                   \
  X(glGetProgramiv)                        \
  X(glGetRenderbufferParameteriv)          \
  X(glGetShaderInfoLog)                    \
  X(glGetShaderiv)                         \
  X(glGetString)                           \
  X(glGetTexParameteriv)                   \
  X(glGetUniformLocation)                  \
  X(glGetUniformfv)                        \
  X(glGetUniformiv)                        \
  X(glGetVertexAttribiv)                   \
  X(glHint)                                \
  X(glIsBuffer)                            \
  X(glIsEnabled)                           \
  X(glIsFramebuffer)                       \
  X(glIsProgram)                           \
  X(glIsRenderbuffer)                      \
  X(glIsTexture)                           \
  X(glIsVertexArray)                       \
  X(glLineWidth)                           \
  X(glLinkProgram)                         \
  X(glMapBufferRange)                      \
  X(glPixelStorei)                         \
  X(glPolygonOffset)                       \
  X(glReadPixels)                          \
  X(glRenderbufferStorage)                 \
  X(glRenderbufferStorageMultisample)      \
  X(glScissor)                             \
  X(glShaderSource)                        \
  X(glStencilFunc)                         \
  X(glStencilFuncSeparate)                 \
  X(glStencilMask)                         \
  X(glStencilOp)                           \
  X(glStencilOpSeparate)                   \
  X(glTexImage2D)                          \
  X(glTexParameterf)                       \
  X(glTexParameteri)                       \
  X(glTexSubImage2D)                       \
  X(glUniform1f)                           \
  X(glUniform1fv)                          \
  X(glUniform1i)                           \
  X(glUniform2f)                           \
  X(glUniform2fv)                          \
  X(glUniform3f)                           \
  X(glUniform3fv)                          \
  X(glUniform4f)                           \
  X(glUniform4fv)                          \
  X(glUniformMatrix3fv)                    \
  X(glUniformMatrix4fv)                    \
  X(glUnmapBuffer)                         \
  X(glUseProgram)                          \
  X(glValidateProgram)                     \
  X(glVertexAttrib1f)                      \
  X(glVertexAttrib2f)                      \
  X(glVertexAttrib3f)                      \
  X(glVertexAttrib4f)                      \
  X(glVertexAttribPointer)                 \
  X(glViewport)

// curl_easy_setopt and curl_easy_getinfo are variadic: the caller puts the number of vector
// registers used in al, so the stub has to carry rax across the resolver. A string from
// curl_url_get is released with curl_free, and the two match because both trampolines open the
// same soname. Option and error constants come from curl's headers when the program is compiled
// and need no entry.
#define DEFERRED_CURL(X)      \
  X(curl_easy_cleanup)        \
  X(curl_easy_getinfo)        \
  X(curl_easy_init)           \
  X(curl_easy_setopt)         \
  X(curl_easy_strerror)       \
  X(curl_free)                \
  X(curl_global_init)         \
  X(curl_multi_add_handle)    \
  X(curl_multi_cleanup)       \
  X(curl_multi_info_read)     \
  X(curl_multi_init)          \
  X(curl_multi_perform)       \
  X(curl_multi_remove_handle) \
  X(curl_url)                 \
  X(curl_url_cleanup)         \
  X(curl_url_get)             \
  X(curl_url_set)

// sqlite3_bind_double takes its value in xmm0, which the stub saves before the resolver can
// overwrite it. sqlite3_column_double returns its value in xmm0: the stub jumps to the function
// instead of calling it, so the result goes straight back to the caller with no stub code run
// after it. sqlite3_exec is not listed; SQL runs through sqlite3_prepare_v2, sqlite3_step and
// sqlite3_finalize, and another entry point must be added before it is used.
#define DEFERRED_SQLITE(X)     \
  X(sqlite3_bind_double)       \
  X(sqlite3_bind_int64)        \
  X(sqlite3_bind_null)         \
  X(sqlite3_bind_text)         \
  X(sqlite3_busy_timeout)      \
  X(sqlite3_changes)           \
  X(sqlite3_close)             \
  X(sqlite3_column_bytes)      \
  X(sqlite3_column_double)     \
  X(sqlite3_column_int64)      \
  X(sqlite3_column_text)       \
  X(sqlite3_column_type)       \
  X(sqlite3_errmsg)            \
  X(sqlite3_errstr)            \
  X(sqlite3_finalize)          \
  X(sqlite3_last_insert_rowid) \
  X(sqlite3_open)              \
  X(sqlite3_prepare_v2)        \
  X(sqlite3_reset)             \
  X(sqlite3_step)

// EVP_Digest takes six arguments, which fill all the integer argument registers from rdi to r9, so
// the stub can spare none of them. Its digest argument is the result of EVP_md5 or EVP_sha1: that
// call is finished before EVP_Digest starts, so the two lookups follow one another and the
// resolver's mutex is not taken twice at once.
#define DEFERRED_CRYPTO(X) \
  X(EVP_Digest)            \
  X(EVP_md5)               \
  X(EVP_sha1)              \
  X(RAND_bytes)

// Coordinates are doubles and travel in vector registers: cairo_curve_to passes six, in xmm0 to
// xmm5, and cairo_matrix_init a pointer in rdi and six doubles. Both stay within the eight
// registers the stub saves. In this program the address of a listed function, such as
// cairo_surface_destroy given as a callback, is that of its trampoline: calling it works, but it
// does not compare equal to the address used inside the library.
#define DEFERRED_CAIRO(X)                \
  X(cairo_arc)                           \
  X(cairo_arc_negative)                  \
  X(cairo_clip)                          \
  X(cairo_close_path)                    \
  X(cairo_copy_path_flat)                \
  X(cairo_create)                        \
  X(cairo_curve_to)                      \
  X(cairo_destroy)                       \
  X(cairo_device_to_user)                \
  X(cairo_fill)                          \
  X(cairo_fill_preserve)                 \
  X(cairo_font_options_create)           \
  X(cairo_font_options_destroy)          \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style)   \
  X(cairo_format_stride_for_width)       \
  X(cairo_get_matrix)                    \
  X(cairo_get_source)                    \
  X(cairo_identity_matrix)               \
  X(cairo_image_surface_create)          \
  X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_get_data)        \
  X(cairo_image_surface_get_height)      \
  X(cairo_image_surface_get_stride)      \
  X(cairo_image_surface_get_width)       \
  X(cairo_line_to)                       \
  X(cairo_mask)                          \
  X(cairo_mask_surface)                  \
  X(cairo_matrix_init)                   \
  X(cairo_move_to)                       \
  X(cairo_new_path)                      \
  X(cairo_paint)                         \
  X(cairo_paint_with_alpha)              \
  X(cairo_path_destroy)                  \
  X(cairo_pattern_add_color_stop_rgba)   \
  X(cairo_pattern_create_for_surface)    \
  X(cairo_pattern_create_linear)         \
  X(cairo_pattern_destroy)               \
  X(cairo_pattern_set_extend)            \
  X(cairo_pattern_set_filter)            \
  X(cairo_pop_group_to_source)           \
  X(cairo_push_group)                    \
  X(cairo_rectangle)                     \
  X(cairo_reset_clip)                    \
  X(cairo_restore)                       \
  X(cairo_rotate)                        \
  X(cairo_save)                          \
  X(cairo_scale)                         \
  X(cairo_set_dash)                      \
  X(cairo_set_fill_rule)                 \
  X(cairo_set_font_options)              \
  X(cairo_set_line_cap)                  \
  X(cairo_set_line_join)                 \
  X(cairo_set_line_width)                \
  X(cairo_set_matrix)                    \
  X(cairo_set_operator)                  \
  X(cairo_set_source)                    \
  X(cairo_set_source_rgba)               \
  X(cairo_set_source_surface)            \
  X(cairo_stroke)                        \
  X(cairo_surface_create_for_rectangle)  \
  X(cairo_surface_destroy)               \
  X(cairo_surface_flush)                 \
  X(cairo_surface_mark_dirty)            \
  X(cairo_surface_set_user_data)         \
  X(cairo_surface_status)                \
  X(cairo_translate)                     \
  X(cairo_user_to_device)

// Names that begin with pango_cairo_ belong in the next list: they live in libpangocairo, which
// depends on libpango and not the other way round. One put here would still link, then go to FATAL
// at its first call. The resolver holds a mutex that is not recursive while dlopen runs a
// library's start-up code; because the trampolines are hidden, that code binds to the real
// functions and cannot come back for the mutex.
#define DEFERRED_PANGO(X)                     \
  X(pango_attr_foreground_alpha_new)          \
  X(pango_attr_foreground_new)                \
  X(pango_attr_letter_spacing_new)            \
  X(pango_attr_list_insert)                   \
  X(pango_attr_list_new)                      \
  X(pango_attr_list_unref)                    \
  X(pango_font_description_free)              \
  X(pango_font_description_new)               \
  X(pango_font_description_set_absolute_size) \
  X(pango_font_description_set_family)        \
  X(pango_font_description_set_weight)        \
  X(pango_font_map_create_context)            \
  X(pango_layout_get_extents)                 \
  X(pango_layout_new)                         \
  X(pango_layout_set_alignment)               \
  X(pango_layout_set_attributes)              \
  X(pango_layout_set_ellipsize)               \
  X(pango_layout_set_font_description)        \
  X(pango_layout_set_height)                  \
  X(pango_layout_set_text)                    \
  X(pango_layout_set_width)                   \
  X(pango_layout_set_wrap)

// Opening libpangocairo also brings in libpango, libcairo and the GLib libraries. Where another
// list has opened one of them already, dlopen finds the copy in memory by its soname. A cairo
// context made through the Cairo list and a layout made through the Pango list therefore fit
// pango_cairo_show_layout, whichever list is used first.
#define DEFERRED_PANGOCAIRO(X)            \
  X(pango_cairo_context_set_font_options) \
  X(pango_cairo_font_map_get_default)     \
  X(pango_cairo_show_layout)              \
  X(pango_cairo_update_layout)

// Releases the reference-counted objects Pango hands out, such as layouts and contexts; attribute
// lists and font descriptions have release functions of their own in the Pango list. The function
// lives in libgobject, on which libglib does not depend, so in the GLib list its lookup would
// fail.
#define DEFERRED_GOBJECT(X) X(g_object_unref)

// g_utf8_strup returns new memory that the caller releases with g_free. The GLib that Pango brings
// in is the same loaded object as this one, so both sides share one allocator.
#define DEFERRED_GLIB(X) \
  X(g_free)              \
  X(g_utf8_strup)        \
  X(g_utf8_validate)
