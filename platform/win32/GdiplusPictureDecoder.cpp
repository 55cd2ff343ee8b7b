/*
 * Decodes an encoded image held in memory into a Picture of 32-bit straight-alpha pixels by means
 * of GDI+. The constructor starts GDI+ and the destructor shuts it down, so Decode works only
 * while its decoder lives and only if that start succeeded. Decode copies the input into a stream,
 * lets a GDI+ bitmap read it, checks the dimensions and copies the pixels row by row; the caller's
 * picture changes only on success.
 */
#include "platform/win32/Win32Api.h"

#include <gdiplus.h>

#include "platform/win32/GdiplusPictureDecoder.h"

#include <cstring>
#include <memory>

#include "platform/win32/HandleOwner.h"

namespace platform::win32 {

namespace {
// 268,435,456 bytes (256 MiB); an input of exactly this size is still accepted.
constexpr std::size_t kMaxEncodedBytes = 256u << 20;

// A stream over a movable global block; releasing the stream frees the block.
ComPtr<IStream> StreamOver(const std::uint8_t* data, std::size_t size) {
    ComPtr<IStream> stream;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return stream;
    void* bytes = ::GlobalLock(block);
    if (!bytes) {
        ::GlobalFree(block);
        return stream;
    }
    std::memcpy(bytes, data, size);
    ::GlobalUnlock(block);
    // The stream takes over the block only when the call succeeds; on failure it has to be freed
    // here.
    if (FAILED(::CreateStreamOnHGlobal(block, TRUE, stream.Out()))) ::GlobalFree(block);
    return stream;
}
}  // namespace

GdiplusPictureDecoder::GdiplusPictureDecoder() {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // A token left at 0 marks a failed start: Decode then returns false and the destructor skips
    // the shutdown.
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) m_token = token;
}

GdiplusPictureDecoder::~GdiplusPictureDecoder() {
    if (m_token) Gdiplus::GdiplusShutdown(m_token);
}

bool GdiplusPictureDecoder::Decode(const std::uint8_t* data, std::size_t size, Picture& picture) const {
    if (!m_token || !data || size == 0 || size > kMaxEncodedBytes) return false;
    ComPtr<IStream> stream = StreamOver(data, size);
    if (!stream) return false;

    // The bitmap is done with its stream before the stream is released.
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream.Get(), FALSE);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return false;
    const UINT width = bitmap->GetWidth();
    const UINT height = bitmap->GetHeight();
    // Checked before LockBits and the resize below, so refused dimensions cost no pixel buffers.
    if (!IsDecodablePictureSize(width, height)) return false;

    Gdiplus::Rect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData locked{};
    // 32bppARGB is straight alpha in B, G, R, A byte order: the Picture's layout.
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) != Gdiplus::Ok) {
        return false;
    }
    Picture decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    decoded.pixels.resize(decoded.Area());
    for (UINT y = 0; y < height; ++y) {
        // Stride is the distance in bytes between rows and may include padding or be negative for
        // bottom-up data, hence the signed arithmetic and a copy per row.
        const auto* row = static_cast<const std::uint8_t*>(locked.Scan0) + static_cast<std::ptrdiff_t>(y) * locked.Stride;
        std::memcpy(&decoded.pixels[static_cast<std::size_t>(y) * width], row, width * 4u);
    }
    bitmap->UnlockBits(&locked);
    picture = std::move(decoded);
    return true;
}

}  // namespace platform::win32
