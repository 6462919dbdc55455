// The one brightness of a colour that every image reader uses, so that a
// colour gives the same ink density from whichever file it comes.
#pragma once

#include <cstdint>

// Equal components are that level; other colours 0.3 r + 0.59 g + 0.11 b,
// each product rounded to single precision and the sum truncated.
uint8_t gray_level(uint8_t red, uint8_t green, uint8_t blue);

// Ink densities (255 - gray level) of count pixels whose components lie in
// three separate rows (a PCX file's colour planes).
void planes_to_density(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                       uint8_t* density, uint32_t count);
// The same for pixels whose components follow one another, step bytes from
// one pixel to the next (3 for RGB).
void interleaved_to_density(const uint8_t* rgb, uint32_t step, uint8_t* density, uint32_t count);
