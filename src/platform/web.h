// The web page's backend (web.cpp): the screen on a canvas, the page's keys
// and mouse, the browser given its turn inside the polls. What the rest of
// the program needs of it beyond platform.h is here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Turns a printer stream into PNG pages (OUT.png, OUT-2.png, ...); returns 0
// when every page was written. The decoder sits above this layer, so the
// program's start hands it over.
using JobPictureMaker = int (*)(const std::string& job_path, const std::string& out_png);
void set_job_picture_maker(JobPictureMaker maker);

// The browser decodes a picture file (PNG) into 8-bit red, green, blue and
// alpha per pixel, the colours as stored: no colour-space conversion, alpha
// not premultiplied. False when it cannot.
bool web_decode_picture(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height,
                        std::vector<uint8_t>& rgba);

namespace detail {
// Called when a print job ends: the page is shown the job's pages.
void web_job_ended();
}  // namespace detail

}  // namespace platform
