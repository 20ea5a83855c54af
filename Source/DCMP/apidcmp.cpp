// The exported decompression calls.
#include "Source/DCMP/dcmpress.h"

namespace {

// Hands one table of set-up, run and teardown to the shared pipeline, either for a whole request
// in one call or split over init, convert and free.
constexpr zpk::Pipeline decompression{zpk::dcmpSetup, zpk::dcmpRun, zpk::dcmpTeardown};

} // namespace

uint16_t ZPK_CALL dcmpQuistelDecompress(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineOneShot(decompression, lpSondrelData);
}

uint16_t ZPK_CALL dcmpZelInit(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineInit(decompression, lpSondrelData);
}

uint16_t ZPK_CALL dcmpZelConvert(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineConvert(decompression, lpSondrelData);
}

uint16_t ZPK_CALL dcmpZelFree(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineFree(decompression, lpSondrelData);
}

// The three variants by file and buffer add no check of their own; the block's type words alone
// choose the modules.
uint16_t ZPK_CALL dcmpZelFileToFile(SONDREL_DATA* lpSondrelData)
{
    return dcmpQuistelDecompress(lpSondrelData);
}

uint16_t ZPK_CALL dcmpZelFileToBuffer(SONDREL_DATA* lpSondrelData)
{
    return dcmpQuistelDecompress(lpSondrelData);
}

uint16_t ZPK_CALL dcmpZelBufferToFile(SONDREL_DATA* lpSondrelData)
{
    return dcmpQuistelDecompress(lpSondrelData);
}
