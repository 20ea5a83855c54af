// Reading a parameter block's type words, and the checks that every request makes of the block.
#pragma once

#include "Source/SHARED/errors.h"

namespace zpk {

constexpr bool isCompressed(uint32_t type)
{
    return (type & ZELTYPE_QUALIFIER_MASK) == ZELTYPE_QUALIFIER_ZEL;
}

// One of the ZELTYPE_LOCATION values.
constexpr uint32_t locationOf(uint32_t type)
{
    return type & ZELTYPE_LOCATION_MASK;
}

// One of the ZELTYPE_FORMAT values, or 0.
constexpr uint32_t formatOf(uint32_t type)
{
    return type & ZELTYPE_FORMAT_MASK;
}

constexpr bool isHostBuffer(uint32_t type)
{
    return locationOf(type) == ZELTYPE_LOCATION_BUFFER || locationOf(type) == ZELTYPE_LOCATION_STREAM;
}

// Hosts give a sample size in bytes or in bits. 0 for a value that is neither.
constexpr uint16_t bytesOfSampleSize(uint16_t size)
{
    if (size == SONDREL_SAMPLE_SIZE_8BIT || size == 8)
        return 1;
    return size == SONDREL_SAMPLE_SIZE_16BIT || size == 16 ? 2 : 0;
}

// Whether the block is accessible and carries its own size. Records nothing.
Status zelBlockValidate(const SONDREL_DATA* block);

// Whether the block may start a request. Replaces a warp factor of 0 by 1.
Status validateZelData(SONDREL_DATA* block);

} // namespace zpk
