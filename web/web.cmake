# The web build (Emscripten), included by the top CMakeLists.txt; web/build.sh
# runs it. The font source and the samples are made by the native tools
# beforehand and handed in.
set(QUILLORA_WEB_FONT_CPP "" CACHE FILEPATH "font_data.cpp made by the native make_font")
set(QUILLORA_WEB_DATA "" CACHE PATH "the default files and samples to fill a new folder with")
if(NOT EXISTS "${QUILLORA_WEB_FONT_CPP}" OR NOT IS_DIRECTORY "${QUILLORA_WEB_DATA}")
  message(FATAL_ERROR "the web build takes QUILLORA_WEB_FONT_CPP and QUILLORA_WEB_DATA (run web/build.sh)")
endif()

file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/main.cpp ${CMAKE_SOURCE_DIR}/src/platform/window.cpp)
add_library(quillora_core STATIC ${CORE_SOURCES} ${QUILLORA_WEB_FONT_CPP})
target_include_directories(quillora_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
# One thread: a page served without cross-origin isolation has no shared memory.
target_compile_definitions(quillora_core PUBLIC QUILLORA_VERSION="${PROJECT_VERSION}" QUILLORA_LIBPNG=0
  QUILLORA_NO_THREADS)
# WebAssembly SIMD: the row loops vectorize as they do for x86. Bulk memory:
# a copy of a row is one memory.copy instruction, where the library's memcpy
# would call out to JavaScript for every copy of 512 bytes or more.
target_compile_options(quillora_core PUBLIC -fexceptions -msimd128 -mbulk-memory)
# --init has no folder of installed data in the page; the page fills the
# working folder itself.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/desktop.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  QUILLORA_INSTALLED_DATA="/defaults" QUILLORA_BUILD_DIR="/defaults"
  QUILLORA_BUILD_SAMPLES_DIR="/defaults" QUILLORA_SOURCE_DATA_DIR="/defaults")

add_executable(quillora ${CMAKE_SOURCE_DIR}/web/main.cpp)
target_link_libraries(quillora PRIVATE quillora_core)
target_link_options(quillora PRIVATE
  -fexceptions -msimd128 -mbulk-memory -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=2GB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  --preload-file ${QUILLORA_WEB_DATA}@/defaults)

# The web forms of the row kernels against the native ones (run by
# web/browser_test.js under Node).
add_executable(forms_check ${CMAKE_SOURCE_DIR}/web/forms_check.cpp)
target_link_libraries(forms_check PRIVATE quillora_core)
target_link_options(forms_check PRIVATE -fexceptions -msimd128 -mbulk-memory -sENVIRONMENT=node
  -sALLOW_MEMORY_GROWTH=1)
