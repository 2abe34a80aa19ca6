// The object table and the DC pool: handles, refusals, exhaustion and leaks.
#include <functional>
#include <vector>

#include "tests/platform/gdi/gdi_fixture.h"

namespace {

using ObjectTable = GdiFixture;

// Stock objects come from fixed indexes, and the typed getters also check that the object behind
// an index is of the kind asked for. The messages streamed after each check name the index that
// failed.
TEST_F(ObjectTable, StockObjectsExistAndAreTypedByKind) {
    for (int index : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH})
        EXPECT_NE(GetStockBrush(index), HBRUSH{}) << index;
    for (int index : {WHITE_PEN, BLACK_PEN, NULL_PEN}) EXPECT_NE(GetStockPen(index), HPEN{}) << index;
    for (int index : {ANSI_VAR_FONT, SYSTEM_FONT}) EXPECT_NE(GetStockFont(index), HFONT{}) << index;
    // A pen index asked for as a brush, or a brush index asked for as a font, gives the zero
    // handle rather than a handle of the wrong kind.
    EXPECT_EQ(GetStockBrush(BLACK_PEN), HBRUSH{});
    EXPECT_EQ(GetStockFont(WHITE_BRUSH), HFONT{});
    // In the Windows numbering the pens end at 8 and the fonts start at 10, so 9 names nothing. It
    // answers zero, as a negative index does.
    EXPECT_EQ(GetStockObject(9), HGDIOBJ{});
    EXPECT_EQ(GetStockObject(-1), HGDIOBJ{});
    // Asking twice gives the same handle, so stock handles can be compared directly, as the test
    // of the default attributes does.
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), GetStockObject(BLACK_BRUSH));
}

// Three brushes are put into three states, selected, retained and already deleted, and then
// offered to DeleteObject along with stock, zero and invented handles. Every refusal must answer
// false and log exactly one warning.
TEST_F(ObjectTable, DeleteIsRefusedAndLoggedForObjectsStillInUse) {
    HBRUSH selected = CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH retained = CreateSolidBrush(RGB(4, 5, 6));
    HBRUSH deleted = CreateSolidBrush(RGB(7, 8, 9));
    ASSERT_TRUE(selected != HBRUSH{} && retained != HBRUSH{} && deleted != HBRUSH{});
    // The brush that was selected before is kept so that it can go back later, which is what frees
    // the new one for deletion.
    HBRUSH original = SelectObject(dc, selected);
    platform::RetainObject(AsObject(retained));
    // Nothing is created after this, so the first row of the table tests a handle whose slot is
    // still empty. Reuse of a slot has its own test below.
    ASSERT_TRUE(DeleteObject(deleted));

    struct Case {
        const char* what;
        HGDIOBJ object;
    } cases[] = {
        {"deleted twice", AsObject(deleted)},
        {"selected", AsObject(selected)},
        {"retained by a class", AsObject(retained)},
        {"stock brush", GetStockObject(WHITE_BRUSH)},
        {"stock font", GetStockObject(SYSTEM_FONT)},
        {"stock pen", GetStockObject(NULL_PEN)},
        {"zero", HGDIOBJ{}},
        {"never made", HGDIOBJ{0xFFFF}},
    };
    for (const Case& refused : cases) {
        // The count is read again for each row, so a silent refusal (+0) and a double warning (+2)
        // both fail on the row that caused them.
        int warnings = platform::WarningCount();
        EXPECT_FALSE(DeleteObject(refused.object)) << refused.what;
        EXPECT_EQ(platform::WarningCount(), warnings + 1) << refused.what;
    }

    // A refusal must not stick: once the DC and the retaining side let go, the same two handles
    // are deleted normally.
    SelectObject(dc, original);
    EXPECT_TRUE(DeleteObject(selected));
    platform::ReleaseObject(AsObject(retained));
    EXPECT_TRUE(DeleteObject(retained));
}

// One pen is held by two DCs that let go in different ways: the first selects its old pen back,
// the second is released. The refusal in between shows that the first letting go does not free the
// pen while the second still holds it.
TEST_F(ObjectTable, ObjectSelectedInTwoDcsStaysUntilBothLetGo) {
    HDC second = AcquireExtra(0, 0, RECT{0, 0, 10, 10});
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    HPEN first = SelectObject(dc, pen);
    SelectObject(second, pen);
    EXPECT_EQ(SelectObject(dc, first), pen);
    EXPECT_FALSE(DeleteObject(pen));
    platform::ReleaseDcHandle(second);
    // TearDown releases each handle in this list, and the second DC has just been released by
    // hand.
    extraDcs.clear();
    EXPECT_TRUE(DeleteObject(pen));
}

// A handle whose slot has since been reused for another object is refused
// everywhere, and the new object is unharmed.
TEST_F(ObjectTable, StaleHandleIsRefusedAfterItsSlotIsReused) {
    // This handle is deleted at once, but its value is kept to be tried again after its slot has
    // held other brushes.
    HBRUSH stale = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_TRUE(DeleteObject(stale));
    std::vector<HBRUSH> live;
    // Making and deleting twice as many brushes as the table has slots comes round to the freed
    // slot even if free slots are handed out in turn. None of the new handles may equal the old
    // one, so a handle has to carry more than its slot number.
    for (int i = 0; i < 2 * platform::kMaxGdiObjects; ++i) {
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        ASSERT_NE(brush, stale);
        ASSERT_TRUE(DeleteObject(brush));
    }
    int before = platform::GdiObjectsInUse();
    RECT rect{0, 0, 10, 10};
    // Each call answers its own failure value, and the pixel and object count checked afterwards
    // show that nothing was painted or freed on the way.
    EXPECT_EQ(SelectObject(dc, stale), HBRUSH{});
    EXPECT_EQ(FillRect(dc, &rect, stale), 0);
    EXPECT_EQ(FrameRect(dc, &rect, stale), 0);
    EXPECT_FALSE(DeleteObject(stale));
    EXPECT_EQ(At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(platform::GdiObjectsInUse(), before);
}

TEST_F(ObjectTable, SelectingTheWrongKindFails) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    // Wrapping the raw value of a pen in a brush handle gets past the compiler's type check, so it
    // is the table's own check of the kind that refuses it.
    EXPECT_EQ(SelectObject(dc, HBRUSH{HandleValue(pen)}), HBRUSH{});
    EXPECT_EQ(SelectObject(dc, HFONT{HandleValue(brush)}), HFONT{});
    // The white brush comes back as the previous one, which shows that the failed selections above
    // left the DC as it was.
    EXPECT_EQ(SelectObject(dc, brush), GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockBrush(WHITE_BRUSH)), brush);
    EXPECT_EQ(CreatePen(7, 1, 0), HPEN{});
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(AsObject(brush)));
}

TEST_F(ObjectTable, FullTableFailsCreationAndRecovers) {
    UINT freeBefore = platform::FreeGdiPercent();
    int inUse = platform::GdiObjectsInUse();
    std::vector<HBRUSH> brushes;
    // Creation goes on until it answers the zero handle. The number made must be the table size
    // less what was in use at the start, so objects that existed before the test do not upset the
    // sum.
    for (HBRUSH brush; (brush = CreateSolidBrush(RGB(1, 1, 1))) != HBRUSH{};) brushes.push_back(brush);
    EXPECT_EQ(static_cast<int>(brushes.size()), platform::kMaxGdiObjects - inUse);
    EXPECT_EQ(platform::FreeGdiPercent(), 0);
    // Pens, fonts, icons and brushes share one table, so filling it with brushes makes creation
    // fail for the other kinds too.
    EXPECT_EQ(CreatePen(PS_SOLID, 1, 0), HPEN{});
    EXPECT_EQ(platform::CreateFontForFace("Helv", 8, false), HFONT{});
    static const platform::Pixel kIcon[1] = {0xFF000000u};
    EXPECT_EQ(platform::CreateIconFromPixels(1, 1, kIcon), HICON{});
    // Drawing with what exists still works.
    RECT rect{0, 0, 4, 4};
    EXPECT_EQ(FillRect(dc, &rect, brushes.front()), 1);
    EXPECT_EQ(At(0, 0), RGB(1, 1, 1));
    for (HBRUSH brush : brushes) ASSERT_TRUE(DeleteObject(brush));
    // Deleting the brushes brings both figures back to where they began, and creation works again.
    EXPECT_EQ(platform::FreeGdiPercent(), freeBefore);
    EXPECT_EQ(platform::GdiObjectsInUse(), inUse);
    EXPECT_NE(CreateSolidBrush(0), HBRUSH{});
}

// Each round takes a DC, makes three objects, selects them and gives everything back. One object
// or DC lost per round would show as 10000 too many at the end, or stop the loop sooner by using
// up the table or the pool.
TEST_F(ObjectTable, ManyCyclesLeaveNoObjectOrDcBehind) {
    int objects = platform::GdiObjectsInUse();
    int dcs = platform::DcsInUse();
    for (int i = 0; i < 10000; ++i) {
        HDC cycle = platform::AcquireDc(platform::DcTarget{&surface, 0, 0, RECT{0, 0, 5, 5}});
        ASSERT_NE(cycle, HDC{});
        HBRUSH brush = CreateSolidBrush(RGB(static_cast<BYTE>(i & 0xFF), 0, 0));
        HPEN pen = CreatePen(PS_DOT, 1, 0);
        HFONT font = platform::CreateFontForFace("MS Sans Serif", 8, i % 2 == 0);
        HBRUSH oldBrush = SelectObject(cycle, brush);
        SelectObject(cycle, pen);
        SelectObject(cycle, font);
        // The brush leaves the DC before it is deleted, because a selected object is refused. The
        // pen and the font stay selected on purpose and are freed by the release instead.
        SelectObject(cycle, oldBrush);
        ASSERT_TRUE(DeleteObject(brush));
        ASSERT_TRUE(platform::ReleaseDcHandle(cycle));
        ASSERT_TRUE(DeleteObject(pen));  // a released DC lets go of what was selected
        ASSERT_TRUE(DeleteObject(font));
    }
    EXPECT_EQ(platform::GdiObjectsInUse(), objects);
    EXPECT_EQ(platform::DcsInUse(), dcs);
}

TEST_F(ObjectTable, DcPoolRunsOutAndStaleDcsAreRefused) {
    std::vector<HDC> taken;
    // An empty target still takes a place in the pool, so the loop can use it up without any
    // surface. The fixture's own DC is one of those in use, so fewer than kMaxDeviceContexts are
    // taken here.
    for (HDC next; (next = platform::AcquireDc(platform::DcTarget{})) != HDC{};) taken.push_back(next);
    EXPECT_EQ(platform::DcsInUse(), platform::kMaxDeviceContexts);
    for (HDC held : taken) EXPECT_TRUE(platform::ReleaseDcHandle(held));
    // A second release of the same handle, and a release of the zero handle, answer false and do
    // not disturb the pool.
    EXPECT_FALSE(platform::ReleaseDcHandle(taken.front()));
    EXPECT_FALSE(platform::IsDcInUse(taken.front()));
    EXPECT_FALSE(platform::ReleaseDcHandle(HDC{}));
}

// Every call given a zero or released DC fails the classic way and draws
// nothing.
TEST_F(ObjectTable, BadDcHandlesFailEverywhere) {
    // This DC covers the whole surface, so a call that still honoured it would leave marks for the
    // count below to find. It comes from Acquire and not AcquireExtra, because the test releases
    // it itself.
    HDC released = Acquire(0, 0, RECT{0, 0, kWidth, kHeight});
    platform::ReleaseDcHandle(released);
    RECT rect{0, 0, 50, 50};
    TEXTMETRIC metrics{};
    for (HDC bad : {HDC{}, released}) {
        // Calls that return a colour answer CLR_INVALID, since 0 would be black, a valid colour.
        // The others answer zero or false.
        EXPECT_EQ(SetBkColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(SetTextColor(bad, 0), CLR_INVALID);
        EXPECT_EQ(GetBkColor(bad), CLR_INVALID);
        EXPECT_EQ(SetBkMode(bad, OPAQUE), 0);
        EXPECT_EQ(SelectObject(bad, GetStockBrush(BLACK_BRUSH)), HBRUSH{});
        EXPECT_EQ(FillRect(bad, &rect, GetStockBrush(BLACK_BRUSH)), 0);
        EXPECT_EQ(FrameRect(bad, &rect, GetStockBrush(BLACK_BRUSH)), 0);
        EXPECT_FALSE(InvertRect(bad, &rect));
        DrawFocusRect(bad, &rect);
        EXPECT_EQ(MoveTo(bad, 5, 5), 0u);
        EXPECT_FALSE(LineTo(bad, 40, 40));
        EXPECT_FALSE(Rectangle(bad, 0, 0, 40, 40));
        EXPECT_EQ(SetPixel(bad, 1, 1, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(bad, 1, 1), CLR_INVALID);
        EXPECT_FALSE(TextOut(bad, 0, 0, "x", 1));
        EXPECT_EQ(GetTextExtent(bad, "x", 1), 0u);
        EXPECT_FALSE(GetTextMetrics(bad, &metrics));
        EXPECT_EQ(DrawText(bad, "x", 1, &rect, DT_LEFT), 0);
    }
    // All 200 x 80 = 16000 pixels must still be white. This also covers DrawFocusRect, whose call
    // above has no result to check.
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, RGB(255, 255, 255)), kWidth * kHeight);
    // From here the DC is good and the arguments are bad: a null rectangle, null text and a
    // negative length.
    EXPECT_EQ(FillRect(dc, nullptr, GetStockBrush(BLACK_BRUSH)), 0);
    EXPECT_EQ(DrawText(dc, "x", 1, nullptr, DT_LEFT), 0);
    EXPECT_FALSE(TextOut(dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOut(dc, 0, 0, "x", -1));
}

// After its surface is detached a DC stays valid: drawing reports success and text can still be
// measured, but no pixel or dirty rectangle of the surface changes. Reading a pixel fails, as
// there is none behind the DC.
TEST_F(ObjectTable, DetachedDcDrawsNowhere) {
    platform::DetachDcsFromSurface(&surface);
    RECT rect{0, 0, 50, 50};
    EXPECT_EQ(FillRect(dc, &rect, GetStockBrush(BLACK_BRUSH)), 1);
    EXPECT_TRUE(TextOut(dc, 0, 0, "detached", 8));
    EXPECT_TRUE(LineTo(dc, 30, 30));
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    EXPECT_NE(LOWORD(GetTextExtent(dc, "x", 1)), 0);
    EXPECT_EQ(CountPixels(RECT{0, 0, kWidth, kHeight}, RGB(255, 255, 255)), kWidth * kHeight);
    EXPECT_TRUE(IsRectEmpty(&surface.dirty));
}

TEST_F(ObjectTable, DcStartsWithTheDefaultAttributes) {
    EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    // SelectObject returns what it replaces, so the first selection of each kind reveals the
    // default font, brush and pen.
    EXPECT_EQ(SelectObject(dc, GetStockFont(ANSI_VAR_FONT)), GetStockFont(SYSTEM_FONT));
    EXPECT_EQ(SelectObject(dc, GetStockBrush(BLACK_BRUSH)), GetStockBrush(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockPen(WHITE_PEN)), GetStockPen(BLACK_PEN));
    EXPECT_EQ(MoveTo(dc, 3, 4), 0u);
    // MoveTo returns the previous position with x in the low word and y in the high word: 3, 4
    // comes back as 0x00040003.
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(3, 4)));
    // An unknown mode answers 0 and changes nothing, so the next call still finds OPAQUE as the
    // previous mode.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
}

TEST(SystemColors, ClassicSchemeValues) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), RGB(128, 128, 128));
    // Indexes outside the range on either side give 0. That is also the value of black, so the
    // result alone does not tell a bad index from COLOR_WINDOWTEXT.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT + 1), 0u);
}

}  // namespace
