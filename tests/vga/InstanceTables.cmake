divedu_add_test(instance_tables_test WHITEBOX
    SOURCES vga/InstanceTablesTest.cpp support/AllocationFailures.cpp)
