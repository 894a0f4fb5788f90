# Project-wide helpers: compile options and the one-library-per-area layout.

function(dustrek_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(DUSTREK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(DUSTREK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(DUSTREK_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/sanitizer_ignore.txt)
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
  list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/app/main.cpp)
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
