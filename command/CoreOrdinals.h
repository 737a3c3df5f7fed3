// The library core's exports that this driver calls, with their ordinals and the bytes of
// stack their stdcall arguments take. The core exports them by ordinal only; this table is
// the one place that fixes the numbers. The build turns it into the .def files of the import
// library and of the stand-in core, and CoreApi.h checks every row against its prototype.
//
// The core's published ordinals are kept as they are. The functions that have none of their
// own got numbers of this project, once: 269 to 271 beside the object calls, buffer calls from
// 1501, display calls from 1531 and error scopes from 1551. Never renumber a row.
//
// X(name, ordinal, argument bytes)
#pragma once

#define QOR_CORE_EXPORTS(X)                 \
    X(CoreAppInquire,            106,  8)   \
    X(CoreAppTimer,              902,  8)   \
    X(CoreErrGetCode,            103,  8)   \
    X(CoreErrReport,             172, 24)   \
    X(CoreErrScopeOpen,         1551, 32)   \
    X(CoreErrScopeAttach,       1552,  4)   \
    X(CoreErrScopeForward,      1553, 24)   \
    X(CoreSysAlloc,              273, 16)   \
    X(CoreSysControl,            274, 12)   \
    X(CoreSysFree,               275,  4)   \
    X(CoreSysInquire,            276, 12)   \
    X(CoreObjLocalId,            267,  4)   \
    X(CoreObjLibraryId,          268, 16)   \
    X(CoreObjInquireKind,        269,  8)   \
    X(CoreMemAlloc,              270,  8)   \
    X(CoreMemFree,               271,  4)   \
    X(CorePciAccess,             914, 36)   \
    X(CoreBufAlloc1d,            108, 20)   \
    X(CoreBufAlloc2d,            109, 24)   \
    X(CoreBufAllocBands,         110, 28)   \
    X(CoreBufChild1d,            111, 16)   \
    X(CoreBufChild2d,            112, 24)   \
    X(CoreBufChildBand,          926, 28)   \
    X(CoreBufCreateOnMemory,     904, 40)   \
    X(CoreBufCreateOnPhysical,   938, 36)   \
    X(CoreBufFree,               123,  4)   \
    X(CoreBufInquire,            129, 12)   \
    X(CoreBufControl,            800, 16)   \
    X(CoreBufClear,              114, 12)   \
    X(CoreBufCopy,               116,  8)   \
    X(CoreBufGet1d,              124, 16)   \
    X(CoreBufPut1d,              131, 16)   \
    X(CoreBufHookFunction,      1316, 16)   \
    X(CoreBufCopyBandRect,      1501, 40)   \
    X(CoreBufExchange,          1502,  8)   \
    X(CoreBufGet,               1503,  8)   \
    X(CoreBufPut,               1504,  8)   \
    X(CoreBufPutPacked,         1505, 16)   \
    X(CoreBufLutRamp,           1506, 28)   \
    X(CoreBufLutMap,            1507, 12)   \
    X(CoreBufClip,              1508, 44)   \
    X(CoreBufCombine,           1509, 24)   \
    X(CoreBufNotifyModified,    1510, 20)   \
    X(CoreBufTransferRectA,     1511, 24)   \
    X(CoreBufTransferRectB,     1512, 24)   \
    X(CoreBufTransferRectExA,   1513, 32)   \
    X(CoreBufTransferRectExB,   1514, 32)   \
    X(CoreBufGetHookInfo,       1515, 12)   \
    X(CoreBufResize,            1516, 28)   \
    X(CoreBufShift,             1517, 12)   \
    X(CoreBufTransform,         1518, 28)   \
    X(CoreDispAlloc,             150, 20)   \
    X(CoreDispFree,              152,  4)   \
    X(CoreDispSelect,            157,  8)   \
    X(CoreDispSelectWindow,      912, 12)   \
    X(CoreDispDeselect,          151,  8)   \
    X(CoreDispControl,           802, 12)   \
    X(CoreDispOverlayKey,        155, 20)   \
    X(CoreDispSelectLut,         154,  8)   \
    X(CoreDispHookFunction,      286, 16)   \
    X(CoreDispInquire,           153, 12)   \
    X(CoreDispPan,              1531, 12)   \
    X(CoreDispZoom,             1532, 12)   \
    X(CoreDispCopyScreen,       1533, 28)   \
    X(CoreDispSetRoi,           1534, 20)   \
    X(CoreDispSetTitle,         1535,  8)   \
    X(CoreDispSelectExternal,   1536,  8)   \
    X(CoreDispDeselectExternal, 1537,  8)
