#include "tools/host-tool/media/PngFile.h"

#include "tools/host-tool/media/AvSupport.h"

#include <cstring>

namespace qorfx::hosttool {

namespace {

bool encode(const Picture& picture, PacketPtr& packet, const std::string& shownName, Failure& failure) {
    const auto problem = [&](const std::string& reason) {
        return fail(failure, ExitCode::Output, "cannot encode " + inQuotes(shownName) + " as PNG: " + reason);
    };
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (codec == nullptr) {
        return problem("this FFmpeg has no PNG encoder");
    }
    CodecPtr encoder(avcodec_alloc_context3(codec));
    AvFramePtr frame(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!encoder || !frame || !packet) {
        return problem("out of memory");
    }
    encoder->width = picture.width;
    encoder->height = picture.height;
    encoder->pix_fmt = AV_PIX_FMT_RGBA;
    encoder->time_base = AVRational{1, 25};
    int error = avcodec_open2(encoder.get(), codec, nullptr);
    if (error < 0) {
        return problem(avReason(error));
    }
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = picture.width;
    frame->height = picture.height;
    if ((error = av_frame_get_buffer(frame.get(), 0)) < 0) {
        return problem(avReason(error));
    }
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], picture.row(y),
                    static_cast<size_t>(picture.width) * 4);
    }
    if ((error = avcodec_send_frame(encoder.get(), frame.get())) < 0 ||
        (error = avcodec_receive_packet(encoder.get(), packet.get())) < 0) {
        return problem(avReason(error));
    }
    return true;
}

} // namespace

bool writePngFile(const Picture& picture, const std::string& path, const std::string& shownName,
                  Failure& failure) {
    PacketPtr packet;
    if (!encode(picture, packet, shownName, failure)) {
        return false;
    }
    AVIOContext* file = nullptr;
    int error = avio_open(&file, path.c_str(), AVIO_FLAG_WRITE);
    if (error < 0) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(shownName) + ": " + avReason(error));
    }
    avio_write(file, packet->data, packet->size);
    avio_flush(file);
    error = file->error;
    const int closed = avio_closep(&file);
    if (error < 0 || closed < 0) {
        return fail(failure, ExitCode::Output,
                    "cannot write " + inQuotes(shownName) + ": " + avReason(error < 0 ? error : closed));
    }
    return true;
}

} // namespace qorfx::hosttool
