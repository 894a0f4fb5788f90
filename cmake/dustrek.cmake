# Project-wide helpers: compile options and the one-library-per-area layout.

# The environment of a build-time tool that draws text: the sanitizer build's leak check forgives
# what fontconfig keeps until the process ends, as it does for the tests.
set(DUSTREK_TOOL_LEAK_CHECK
    LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../tests/support/lsan_suppressions.txt)

function(dustrek_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  # GCC 12's optimiser reports libstdc++'s own string code (short strings in tables of cases, a literal
  # plus a temporary) as overlapping or uninitialised: false reports, so optimised GCC builds drop
  # these two warnings.
  target_compile_options(${target} PRIVATE
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict -Wno-maybe-uninitialized>)
  if(DUSTREK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(DUSTREK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
      $<$<CXX_COMPILER_ID:Clang>:-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/support/sanitizer_ignore.txt>)
    # At a fixed address: as position-independent programs the sanitizers' millions of relative
    # relocations cost every start of a test or of the game about a second.
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -no-pie)
  endif()
  if(DUSTREK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/support/sanitizer_ignore.txt)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Adds every subdirectory of DIR that has its own CMakeLists.txt.
function(dustrek_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/${dir}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One static library per top-level area (dustrek_platform, dustrek_common, ...) made of every .cpp
# below it. A folder with its own CMakeLists.txt (a module that needs its own flags) is left out of
# the glob and must define the target dustrek_<folder name>, which the area library links.
function(dustrek_add_area area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${area}/*.cpp)
  # The game program's own parts, which only it links.
  list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/app/main.cpp)
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/app/program/")
  file(GLOB_RECURSE own_lists ${PROJECT_SOURCE_DIR}/${area}/*/CMakeLists.txt)
  set(own_targets)
  foreach(list_file ${own_lists})
    get_filename_component(module_dir ${list_file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${module_dir}/")
  endforeach()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(dustrek_${area} STATIC ${sources})
  dustrek_target_defaults(dustrek_${area})
  dustrek_link_dependencies(dustrek_${area})
  foreach(list_file ${own_lists})
    get_filename_component(module_dir ${list_file} DIRECTORY)
    get_filename_component(module_name ${module_dir} NAME)
    add_subdirectory(${module_dir})
    target_link_libraries(dustrek_${area} PUBLIC dustrek_${module_name})
  endforeach()
endfunction()

# The external libraries every area may call.
function(dustrek_link_dependencies target)
  target_link_libraries(${target} PUBLIC
    SDL2::SDL2 PkgConfig::GLES CURL::libcurl SQLite::SQLite3 ZLIB::ZLIB PkgConfig::LZ4
    OpenSSL::Crypto OpenSSL::SSL nlohmann_json::nlohmann_json PkgConfig::STB PkgConfig::CAIRO
    Threads::Threads)
  target_include_directories(${target} SYSTEM PUBLIC ${RAPIDJSON_INCLUDE_DIRS})
endfunction()

# Most of a unit's compile time goes to the templates and inline functions of the headers it shares
# with its neighbours (the standard library, the JSON library, the test framework); a unity build
# makes them once per batch of files. Names at file scope (in anonymous namespaces too) must differ
# between the files of a batch. A file's batch follows from a hash of its path alone, so that adding
# or removing a file never moves the others: a name clash shows in the build of the change that
# brings it. Raise a target's batch count when its batches grow past about a dozen files (that deals
# them out once more). A file that cannot join a batch sets SKIP_UNITY_BUILD_INCLUSION.
option(DUSTREK_UNITY_BATCHES "Compile the libraries and tests in batches of files (OFF: one unit a file)" ON)
function(dustrek_unity_batches target batches)
  if(NOT DUSTREK_UNITY_BATCHES)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(MD5 hash "${relative}")
    string(SUBSTRING "${hash}" 0 6 prefix)
    math(EXPR batch "0x${prefix} % ${batches}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A batch includes its files, so GCC takes a class in a file's anonymous namespace for one of a
    # header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
