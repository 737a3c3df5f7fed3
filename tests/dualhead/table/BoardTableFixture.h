// The board table's fixture: the maker's boards as devices on the stand-in core's PCI bus, and,
// for the boards whose bind steps map them, their apertures as plain memory in the core's
// physical map (registers read back what was written; the ROM is an image at the start of the
// frame buffer, where the chip shows it while the ROM is enabled). Time is virtual, so the
// layer's waits cost nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "chip/SimulatedBoardLink.h"
#include "dualhead/DualScreen.h"

namespace boardtable {

struct BoardSpec {
    uint32_t device = 0;
    uint16_t model = 0;        // PCI subsystem device id
    bool mapped = false;       // apertures in the physical map
    uint32_t biosCode = 0;     // BIOS version code of a ROM image; 0: no ROM
};

class BoardTableTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The board's instance among those of its device id.
    long AddBoard(const BoardSpec& spec);
    // The table over the boards added so far.
    DualScreen& MakeTable();
    void DestroyTable() { table_.reset(); }

    DualScreen* table() { return table_.get(); }
    // The PCI command register of a device.
    uint32_t Command(uint32_t device, long instance) const;
    // The host address of a mapped board's register aperture (by the order added).
    uint8_t* Registers(int board) const;
    uint32_t FrameBuffer(int board) const;
    static long BufferCount();

    long baselineBuffers_ = 0;

private:
    std::unique_ptr<chiptest::ServiceTableGuard> tables_;
    std::unique_ptr<DualScreen> table_;
    int added_ = 0;
};

}  // namespace boardtable
