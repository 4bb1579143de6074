// JPEG through libjpeg, from memory. Running out of data is an error here (libjpeg itself
// would pad the picture with grey and carry on). CMYK and YCCK pictures (as Adobe's
// programs and ImageMagick write them) come out of libjpeg as CMYK and are turned into RGB
// without a colour profile: each of red, green and blue is the product of the ink's and the
// black's complements, the conversion the common tools make for a file without a profile.
#include "platform/d3dx8/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace d3dx {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

struct Source {
    jpeg_source_mgr base;
    bool truncated;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    src->truncated = true;
    src->base.next_input_byte = kEndOfImage;
    src->base.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0) return;
    if (static_cast<unsigned long>(count) > src->base.bytes_in_buffer) {
        FillInputBuffer(cinfo);
        return;
    }
    src->base.next_input_byte += count;
    src->base.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

HRESULT ReadJpeg(const BYTE* data, std::size_t size, D3DXIMAGE_INFO* info, Image* image)
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    Source source;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = OutputMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return D3DXERR_INVALIDDATA;
    }
    jpeg_create_decompress(&cinfo);
    source.base.next_input_byte = data;
    source.base.bytes_in_buffer = size;
    source.base.init_source = InitSource;
    source.base.fill_input_buffer = FillInputBuffer;
    source.base.skip_input_data = SkipInputData;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = TermSource;
    source.truncated = false;
    cinfo.src = &source.base;

    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    if (source.truncated || !SizeAllowed(cinfo.image_width, cinfo.image_height) ||
        (!grey && !cmyk && cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&cinfo);
        return D3DXERR_INVALIDDATA;
    }
    if (info)
        *info = D3DXIMAGE_INFO{cinfo.image_width, cinfo.image_height, 1, 1,
                               grey ? static_cast<D3DFORMAT>(50) : D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, D3DXIFF_JPG};
    if (!image) {
        jpeg_destroy_decompress(&cinfo);
        return D3D_OK;
    }
    try {
        image->Resize(cinfo.image_width, cinfo.image_height);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&cinfo);
        return E_OUTOFMEMORY;
    }
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    // Adobe's files store the inks inverted: 255 is no ink.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    jpeg_start_decompress(&cinfo);
    const unsigned channels = static_cast<unsigned>(cinfo.output_components);
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * channels, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint32_t* out = image->Row(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        const JSAMPLE* s = row[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += channels) {
            if (channels == 4) {
                auto clear = [inverted](JSAMPLE v) { return std::uint32_t(inverted ? v : 255 - v); };
                const std::uint32_t k = clear(s[3]);
                auto mix = [k](std::uint32_t c) { return (c * k + 127) / 255; };
                out[x] = 0xFF000000u | (mix(clear(s[0])) << 16) | (mix(clear(s[1])) << 8) | mix(clear(s[2]));
                continue;
            }
            const std::uint32_t r = s[0], g = channels == 3 ? s[1] : r, b = channels == 3 ? s[2] : r;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    const bool truncated = source.truncated;
    jpeg_destroy_decompress(&cinfo);
    return truncated ? D3DXERR_INVALIDDATA : D3D_OK;
}

}  // namespace d3dx
