// A recording double of the board-output functions, put in the driver in place of the real
// ones: it keeps every call with its arguments and answers what the test sets. Like a board's
// VCF head, a select with the head's flags alone marks the head as showing (inquiry 3006) and
// a deselect with them clears the mark.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dualhead/outputs/BoardOutputs.h"

namespace test {

class RecordingBoardOutputs : public BoardOutputs {
public:
    struct Call {
        std::string name;
        long board;
        long head;
        uint32_t flags;
        long a;  // buffer, type or key mode
        long b;  // value or key colour
        std::string format;
    };

    long AllocateBoardOutput(DualScreen*, long board, long head, const char* format,
                             uint32_t flags, long value) override {
        calls.push_back({"Allocate", board, head, flags, value, 0, format != nullptr ? format : ""});
        return allocateResult;
    }
    void FreeBoardOutput(DualScreen*, long board, long head, uint32_t flags) override {
        calls.push_back({"Free", board, head, flags, 0, 0, ""});
    }
    long SelectBoardOutputBuffer(DualScreen*, long board, long head, uint32_t flags,
                                 long buffer) override {
        calls.push_back({"Select", board, head, flags, buffer, 0, ""});
        if (flags == kHeadFlags && selectResult == 0) {
            shown = 1;
        }
        return selectResult;
    }
    void DeselectBoardOutputBuffer(DualScreen*, long board, long head, uint32_t flags,
                                   long buffer) override {
        calls.push_back({"Deselect", board, head, flags, buffer, 0, ""});
        if (flags == kHeadFlags) {
            shown = 0;
        }
    }
    long SetBoardOutputColorKey(DualScreen*, long board, long head, uint32_t flags, long mode,
                                long colour) override {
        calls.push_back({"Key", board, head, flags, mode, colour, ""});
        return 0;
    }
    long ControlBoardOutput(DualScreen*, long board, long head, uint32_t flags, long type,
                            long value) override {
        calls.push_back({"Control", board, head, flags, type, value, ""});
        return controlResult;
    }
    long InquireBoardOutput(DualScreen*, long board, long head, uint32_t flags, long type,
                            void* result) override {
        calls.push_back({"Inquire", board, head, flags, type, 0, ""});
        const auto answer = answers.find(type);
        const int32_t word = static_cast<int32_t>(
            type == 3006 ? shown : answer != answers.end() ? answer->second : inquireAnswer);
        if (result != nullptr) {
            std::memcpy(result, &word, sizeof(word));
        }
        return inquireResult;
    }

    std::vector<Call> Named(const std::string& name) const {
        std::vector<Call> found;
        for (const Call& c : calls) {
            if (c.name == name) {
                found.push_back(c);
            }
        }
        return found;
    }

    std::vector<Call> calls;
    long allocateResult = 0;
    long selectResult = 0;
    long controlResult = 0;
    long inquireResult = 0;
    long inquireAnswer = 0;
    // Answers of single inquiry types, before inquireAnswer.
    std::map<long, long> answers;
    long shown = 0;

    static constexpr uint32_t kHeadFlags = 0x40000;
};

}  // namespace test
