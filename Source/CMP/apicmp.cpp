// The exported compression calls.
#include "Source/CMP/compress.h"

namespace {

constexpr zpk::Pipeline compression{zpk::cmpSetup, zpk::cmpRun, zpk::cmpTeardown};

} // namespace

uint16_t ZPK_CALL cmpQuistelCompress(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineOneShot(compression, lpSondrelData);
}

uint16_t ZPK_CALL cmpZelInit(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineInit(compression, lpSondrelData);
}

uint16_t ZPK_CALL cmpZelConvert(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineConvert(compression, lpSondrelData);
}

uint16_t ZPK_CALL cmpZelFree(SONDREL_DATA* lpSondrelData)
{
    return zpk::pipelineFree(compression, lpSondrelData);
}

uint16_t ZPK_CALL cmpFileToZelFile(SONDREL_DATA* lpSondrelData)
{
    return cmpQuistelCompress(lpSondrelData);
}

uint16_t ZPK_CALL cmpFileToZelBuffer(SONDREL_DATA* lpSondrelData)
{
    return cmpQuistelCompress(lpSondrelData);
}

uint16_t ZPK_CALL cmpBufferToZelFile(SONDREL_DATA* lpSondrelData)
{
    return cmpQuistelCompress(lpSondrelData);
}
