// The id tables of a system: buffer ids with their growth and holes, display ids, reference
// counts, and lookups that run while other threads change the tables.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/AllocationFailures.h"
#include "vga/system/InstanceTables.h"

namespace {

// Records that count their deletions, so that a table that deletes one twice or not at all
// shows.
std::atomic<int> g_deleted{0};

// The records carry no data of their own and just count deletions, which works through the base
// pointers that the tables hold because the base destructor is virtual. A record belongs to the
// table from the moment an add answers an id other than 0. Removing it hands it back without
// deleting it, so the tests fetch the pointer, remove the id and then delete. Whatever is still
// entered is deleted by the tables' own destructor.
struct Buffer : BufferTableEntry {
    ~Buffer() override { ++g_deleted; }
};

struct Display : DisplayTableEntry {
    ~Display() override { ++g_deleted; }
};

class Tables : public InstanceTables {
public:
    // The display table's size has to be set before AllocTables makes the tables. Construction
    // never throws for a failed allocation here; the result is left in status, where 0 is success.
    explicit Tables(long displays = kDisplayTableSize) : InstanceTables(0, 0, nullptr, nullptr) {
        SetDisplayTableSize(displays);
        status = AllocTables();
    }
    long status = -1;
};

class InstanceTablesTest : public ::testing::Test {
protected:
    // The counter is global, so deletions of the test before would otherwise be carried over.
    void SetUp() override { g_deleted = 0; }

    // Enters n new buffers and answers their ids.
    std::vector<long> AddBuffers(Tables& tables, int n) {
        std::vector<long> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(tables.AddBuffer(new Buffer));
        }
        return ids;
    }
};

TEST_F(InstanceTablesTest, ALockThatCannotBeMadeFailsTheTablesWith202) {
    // The three locks are the first allocations of the tables.
    for (long n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // Armed right before the tables are made and disarmed with 0 right after, so that the nth
        // allocation falls in their construction and the records allocated below are not hit.
        test::FailNthAllocation(n);
        Tables tables;
        test::FailNthAllocation(0);
        EXPECT_EQ(202, tables.status);
        EXPECT_EQ(0, tables.BufferCapacity());
        // A record entered anyway would be the table's to delete.
        Buffer* buffer = new Buffer;
        Display* display = new Display;
        // An answer of 0 means the table did not take the record, so it is still the caller's to
        // delete. Deleting it after any other answer would free it twice.
        if (tables.AddBuffer(buffer) == 0) {
            delete buffer;
        } else {
            ADD_FAILURE() << "a buffer was entered in tables without locks";
        }
        if (tables.AddDisplay(display) == 0) {
            delete display;
        } else {
            ADD_FAILURE() << "a display was entered in tables without locks";
        }
    }
}

TEST_F(InstanceTablesTest, BufferIdsCountUpAndHolesAreFilledLowestFirst) {
    Tables tables;
    ASSERT_EQ(0, tables.status);
    EXPECT_EQ(100, tables.BufferCapacity());
    EXPECT_EQ((std::vector<long>{1, 2, 3, 4}), AddBuffers(tables, 4));

    // The pointer must be fetched before the removal; afterwards the id answers null and the
    // record could no longer be deleted.
    BufferTableEntry* two = tables.GetBuffer(2);
    tables.RemoveBuffer(2);
    delete two;
    EXPECT_EQ(nullptr, tables.GetBuffer(2));
    EXPECT_EQ(1, tables.BufferHoles());
    EXPECT_EQ(2, tables.AddBuffer(new Buffer));

    // Freeing the highest id lowers the next id; a hole left below it is still found.
    BufferTableEntry* one = tables.GetBuffer(1);
    tables.RemoveBuffer(1);
    delete one;
    BufferTableEntry* four = tables.GetBuffer(4);
    tables.RemoveBuffer(4);
    delete four;
    // After 4 is freed the next id falls from 5 to 4, while 1 stays a hole. The hole is used first
    // and 4 comes after it.
    EXPECT_EQ(4, tables.NextBufferId());
    EXPECT_EQ(1, tables.AddBuffer(new Buffer));
    EXPECT_EQ(4, tables.AddBuffer(new Buffer));
    EXPECT_EQ(4, tables.BufferCount());
    // 100 places less the 4 in use.
    EXPECT_EQ(96, tables.FreeBufferIds());
}

TEST_F(InstanceTablesTest, RemovingAnEmptyIdChangesNoCounter) {
    Tables tables;
    AddBuffers(tables, 3);
    BufferTableEntry* two = tables.GetBuffer(2);
    tables.RemoveBuffer(2);
    delete two;
    const long holes = tables.BufferHoles();
    const long free = tables.FreeBufferIds();
    const long next = tables.NextBufferId();

    // A double free, a free of an id never handed out and of ids outside the table.
    for (long id : {2L, 50L, 0L, -1L, 101L}) {
        tables.RemoveBuffer(id);
    }
    EXPECT_EQ(holes, tables.BufferHoles());
    EXPECT_EQ(free, tables.FreeBufferIds());
    EXPECT_EQ(next, tables.NextBufferId());
    EXPECT_EQ(2, tables.BufferCount());
    // Had the stray removals counted as holes, these two adds would not answer the one real hole,
    // 2, and then the next id, 4.
    EXPECT_EQ(2, tables.AddBuffer(new Buffer));
    EXPECT_EQ(4, tables.AddBuffer(new Buffer));
}

TEST_F(InstanceTablesTest, TheHundredAndFirstBufferGrowsTheTableAndKeepsTheOthers) {
    Tables tables;
    std::vector<long> ids = AddBuffers(tables, 100);
    EXPECT_EQ(100, ids.back());
    EXPECT_EQ(0, tables.FreeBufferIds());
    std::vector<BufferTableEntry*> before;
    for (long id = 1; id <= 100; ++id) {
        before.push_back(tables.GetBuffer(id));
    }

    EXPECT_EQ(101, tables.AddBuffer(new Buffer));
    // The table grows by 100 places; with 101 in use, 99 are free.
    EXPECT_EQ(200, tables.BufferCapacity());
    EXPECT_EQ(99, tables.FreeBufferIds());
    for (long id = 1; id <= 100; ++id) {
        // The records themselves must not move, since callers keep pointers to them. ASSERT stops
        // here before a null record is asked for its id.
        ASSERT_EQ(before[id - 1], tables.GetBuffer(id)) << id;
        EXPECT_EQ(id, tables.GetBuffer(id)->Id());
    }
    EXPECT_EQ(nullptr, tables.GetBuffer(102));
}

TEST_F(InstanceTablesTest, LookupsOutsideTheTablesAnswerNull) {
    Tables tables;
    AddBuffers(tables, 1);
    // 0 and -1 lie below the first id and 101 just above the capacity of 100. The largest long
    // would overflow if a bounds check added 1 to it.
    for (long id : {0L, -1L, 101L, 0x7FFFFFFFL}) {
        EXPECT_EQ(nullptr, tables.GetBuffer(id)) << id;
    }
    tables.AddDisplay(new Display);
    // Display ids end at 65, so 66 is the first one outside. Counting a reference on such an id
    // answers 0.
    for (long id : {0L, -1L, 66L}) {
        EXPECT_EQ(nullptr, tables.GetDisplay(id)) << id;
        EXPECT_EQ(0, tables.AddDisplayRef(id));
    }
}

TEST_F(InstanceTablesTest, DisplayIdsStopAtSixtyFiveAndFreedOnesComeBack) {
    Tables tables;
    for (long id = 1; id <= 65; ++id) {
        Display* display = new Display;
        ASSERT_EQ(id, tables.AddDisplay(display));
        EXPECT_EQ(id, display->Id());
    }
    // This record lives on the stack, so the full table must refuse it with 0; a table that
    // entered it would later delete it.
    Display extra;
    EXPECT_EQ(0, tables.AddDisplay(&extra));
    EXPECT_EQ(65, tables.DisplayCount());

    DisplayTableEntry* ten = tables.GetDisplay(10);
    tables.RemoveDisplay(10);
    // The second removal finds the place empty and must not lower the count again: 65 becomes 64,
    // not 63.
    tables.RemoveDisplay(10);
    delete ten;
    EXPECT_EQ(64, tables.DisplayCount());
    EXPECT_EQ(10, tables.AddDisplay(new Display));

    // Both calls answer the count after the change.
    EXPECT_EQ(1, tables.AddDisplayRef(3));
    EXPECT_EQ(2, tables.AddDisplayRef(3));
    EXPECT_EQ(1, tables.ReleaseDisplayRef(3));
}

TEST_F(InstanceTablesTest, DestroyingTheSystemDeletesEveryRecordLeftOnce) {
    {
        Tables tables;
        AddBuffers(tables, 150);
        BufferTableEntry* five = tables.GetBuffer(5);
        tables.RemoveBuffer(5);
        delete five;
        tables.AddDisplay(new Display);
        tables.AddDisplay(new Display);
        // Reset after record 5 was deleted by hand, so just the deletions of the tables'
        // destructor are counted: 150 - 1 = 149 buffers and 2 displays.
        g_deleted = 0;
    }
    EXPECT_EQ(149 + 2, g_deleted.load());
}

// Lookups take no lock: while one thread grows the table 300 times and frees buffers,
// others keep finding every buffer that stays under its own id.
TEST_F(InstanceTablesTest, LookupsStayValidWhileTheTableGrowsAndShrinks) {
    Tables tables;
    // These 20 buffers stay entered throughout, so the readers may follow their pointers at any
    // time.
    std::vector<long> kept = AddBuffers(tables, 20);
    std::atomic<bool> done{false};
    std::atomic<long> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                for (long id : kept) {
                    BufferTableEntry* record = tables.GetBuffer(id);
                    if (record == nullptr || record->Id() != id) {
                        ++wrong;
                    }
                }
                // This id comes and goes while the table changes. The answer is dropped unread, as
                // the record behind it may be deleted at any moment.
                tables.GetBuffer(1000);
            }
        });
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<long> added = AddBuffers(tables, 30000);
        for (long id : added) {
            BufferTableEntry* record = tables.GetBuffer(id);
            // Removed first and deleted second, so the table never holds a pointer to a deleted
            // record.
            tables.RemoveBuffer(id);
            delete record;
        }
    }
    // The readers loop until they see this, so it has to come before the joins.
    done = true;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(0, wrong.load());
    // 20 + 30000 = 30020 places round up to 30100, which is 300 steps of 100 above the first 100.
    // The second round reuses the ids freed by the first and grows nothing; the capacity does not
    // shrink either.
    EXPECT_EQ(30100, tables.BufferCapacity());
    EXPECT_EQ(20, tables.BufferCount());
}

TEST_F(InstanceTablesTest, DisplayReferenceCountsSurviveConcurrentUse) {
    Tables tables;
    const long id = tables.AddDisplay(new Display);
    std::vector<std::thread> users;
    for (int t = 0; t < 4; ++t) {
        users.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                tables.AddDisplayRef(id);
                tables.ReleaseDisplayRef(id);
            }
        });
    }
    for (std::thread& user : users) {
        user.join();
    }
    // Every add is paired with a release, so 4 * 20000 pairs must end at 0. A count changed
    // without protection would lose updates and end elsewhere.
    EXPECT_EQ(0, tables.GetDisplay(id)->RefCount());
}

}  // namespace
