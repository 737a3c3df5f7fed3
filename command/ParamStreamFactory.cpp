/*
 * Builds, wraps and copies parameter streams in one of two packet formats, so callers can work
 * through the ParamStream base class. Each function picks the concrete class by format. An unknown
 * format gives null or copies nothing, and a failed allocation gives null too.
 */
#include <new>

#include "command/FunctionCodes.h"
#include "command/ParamStream610.h"
#include "command/ParamStream700.h"

ParamStream* CreateParamStream(uint32_t functionCode, int paramCount, int returnCount, int format) {
    switch (format) {
    case PACKET_FORMAT_610: {
        auto* stream = new (std::nothrow) ParamStream610(functionCode, paramCount, returnCount);
        // The 610 object can exist without its header, so that case is turned into null and a
        // caller has a single failure to test.
        if (stream != nullptr && stream->GetHeader() == nullptr) {
            delete stream;
            stream = nullptr;
        }
        return stream;
    }
    case PACKET_FORMAT_700:
        return new (std::nothrow) ParamStream700(functionCode, paramCount);
    default:
        return nullptr;
    }
}

ParamStream* WrapParamStream(void* packet, int format) {
    switch (format) {
    case PACKET_FORMAT_610: {
        auto* stream = new (std::nothrow) ParamStream610();
        if (stream != nullptr) {
            stream->AttachPacket(packet);
        }
        return stream;
    }
    case PACKET_FORMAT_700: {
        auto* stream = new (std::nothrow) ParamStream700(0, 0);
        if (stream != nullptr) {
            stream->AttachPacket(packet);
        }
        return stream;
    }
    default:
        return nullptr;
    }
}

void CopyParamStream(ParamStream* target, ParamStream* source) {
    // Equal formats are what make the two static_casts below valid.
    if (target == nullptr || source == nullptr || target->GetFormat() != source->GetFormat()) {
        return;
    }
    switch (source->GetFormat()) {
    case PACKET_FORMAT_610:
        static_cast<ParamStream610*>(target)->CopyFrom(*static_cast<ParamStream610*>(source));
        break;
    case PACKET_FORMAT_700:
        static_cast<ParamStream700*>(target)->CopyFrom(*static_cast<ParamStream700*>(source));
        break;
    default:
        break;
    }
}
