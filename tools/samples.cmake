# make_samples writes the sample images (WEDGE.PCX, CHART.PCX, HALFTONE.PCX)
# into a folder: make_samples [--missing-only] FOLDER
add_executable(make_samples ${CMAKE_SOURCE_DIR}/tools/make_samples.cpp)
target_link_libraries(make_samples PRIVATE quillora_core)
