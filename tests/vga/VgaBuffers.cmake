# Buffers of a VGA system through the stand-in core and the real DLL.
divedu_add_test(vga_buffer_test SOURCES vga/VgaBufferTest.cpp LIBS qor_app)
# The same through the linked driver behind the DirectDraw interposer, a video-memory heap put
# into the driver and the scripted display driver.
divedu_add_test(vga_buffer_device_test WHITEBOX SOURCES vga/VgaBufferDeviceTest.cpp)
