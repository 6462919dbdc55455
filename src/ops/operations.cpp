// The table of operations: each entry unpacks its own settings type and calls
// its module's function.
#include "ops/operations.h"

#include "history/undo.h"
#include "store/layout.h"

namespace {

// Picks the S out of the variant, or falls back to a default-built S when another type is held.
// The reference points into the caller's settings in the first case, so it lasts only as long as
// they do.
template <class S>
const S& settings_as(const OperationSettings& settings) {
    // Static, because the reference returned must outlive this call; each S has its own.
    static const S defaults{};
    const S* s = std::get_if<S>(&settings);
    return s ? *s : defaults;
}

// An entry's run for a function of an area and its settings.
template <class S, OperationResult (*F)(const StoreRect&, const S&)>
OperationResult run_area(const StoreRect& area, const OperationSettings& settings) {
    // The type of F picks the overload: rotate_area, for one, also has a form taking buffers,
    // which cannot match here.
    return F(area, settings_as<S>(settings));
}

// One instance per point operation, so the menu entry and not the caller decides which operation
// runs.
template <uint16_t Op>
OperationResult run_point(const StoreRect& area, const OperationSettings& settings) {
    // A copy, since the caller's settings are const and their operation field, POINT_NONE by
    // default, must be replaced. Given settings of another type, BitAND uses the default mask 128,
    // so a pixel of 200 becomes 128.
    PointSettings s = settings_as<PointSettings>(settings);
    s.operation = Op;
    // Without a table the mapping would leave every pixel as it is; a table the caller supplies
    // takes precedence.
    if (Op == POINT_REMAP_GRAY && !s.table) s.table = remap_curve;
    return point_area(area, s);
}

// The mode comes from the entry: XORCopy still XORs when the settings say COMBINE_OR. Only the
// destination is taken from them.
template <int Mode>
OperationResult run_copy(const StoreRect& area, const OperationSettings& settings) {
    CopySettings s = settings_as<CopySettings>(settings);
    s.mode = Mode;
    return copy_area(area, s);
}

OperationResult run_reduce_all(const StoreRect&, const OperationSettings& settings) {
    return reduce_all(settings_as<ReduceSettings>(settings));
}

OperationResult run_dither(const StoreRect&, const OperationSettings& settings) {
    return dither_image(settings_as<DitherSettings>(settings));
}

StoreRect writes_area(const StoreRect& area, const OperationSettings&) {
    return area_will_write(area);
}

StoreRect writes_copy(const StoreRect& area, const OperationSettings& settings) {
    return copy_will_write(area, settings_as<CopySettings>(settings));
}

// The rectangle keeps the area's corner but has the new size: 100 x 50 scaled to 200 x 100 gives
// 200 x 100, cut to what fits, so enlarging reaches past the area given.
StoreRect writes_resize(const StoreRect& area, const OperationSettings& settings) {
    return resize_will_write(area, settings_as<ResizeSettings>(settings));
}

// Covers full rows from the top row to the end of the half, not just the smaller image, because
// reduce_all also clears what lies below it.
StoreRect writes_reduce_all(const StoreRect&, const OperationSettings&) {
    return reduce_all_will_write();
}

StoreRect writes_dither(const StoreRect&, const OperationSettings&) {
    return dither_will_write();
}

constexpr OperationScope AREA = OperationScope::AREA;
constexpr OperationScope WHOLE = OperationScope::WHOLE_IMAGE;

}  // namespace

// Each will_write must cover all its run can change, as undo keeps only that and the margin rows.
// Equalize has its own function instead of run_point because its table is first computed from the
// area's histogram.
const Operation OPERATIONS[] = {
    {"Negative", OperationId::NEGATIVE, AREA, run_point<POINT_NEGATIVE>, writes_area},
    {"Remap_Gray", OperationId::REMAP_GRAY, AREA, run_point<POINT_REMAP_GRAY>, writes_area},
    {"Insert", OperationId::INSERT, AREA, run_point<POINT_INSERT>, writes_area},
    {"BitAND", OperationId::BIT_AND, AREA, run_point<POINT_BIT_AND>, writes_area},
    {"BitOR", OperationId::BIT_OR, AREA, run_point<POINT_BIT_OR>, writes_area},
    {"Equalize", OperationId::EQUALIZE, AREA, run_area<NoSettings, equalize_area>, writes_area},
    {"Sharpen", OperationId::SHARPEN, AREA, run_area<StrengthSettings, sharpen_area>,
     writes_area},
    {"Blur", OperationId::BLUR, AREA, run_area<StrengthSettings, blur_area>, writes_area},
    {"Black_White", OperationId::BLACK_WHITE, AREA,
     run_area<BlackWhiteSettings, black_white_area>, writes_area},
    {"SpotRemove", OperationId::SPOTREMOVE, AREA,
     run_area<SpotRemoveSettings, spot_remove_area>, writes_area},
    {"SpotFill", OperationId::SPOTFILL, AREA, run_area<SpotFillSettings, spot_fill_area>,
     writes_area},
    {"Average", OperationId::AVERAGE, AREA, run_area<NoSettings, average_area>, writes_area},
    {"Edge", OperationId::EDGE, AREA, run_area<GradientSettings, gradient_area>, writes_area},
    {"User_Filter", OperationId::USER_FILTER, AREA,
     run_area<UserFilterSettings, user_filter_area>, writes_area},
    {"Rotate", OperationId::ROTATE, AREA, run_area<NoSettings, rotate_area>, writes_area},
    {"Mirror", OperationId::MIRROR, AREA, run_area<NoSettings, mirror_area>, writes_area},
    {"Copy", OperationId::COPY, AREA, run_copy<COMBINE_COPY>, writes_copy},
    {"XORCopy", OperationId::XOR_COPY, AREA, run_copy<COMBINE_XOR>, writes_copy},
    {"ANDCopy", OperationId::AND_COPY, AREA, run_copy<COMBINE_AND>, writes_copy},
    {"ORCopy", OperationId::OR_COPY, AREA, run_copy<COMBINE_OR>, writes_copy},
    {"Resize_Area", OperationId::RESIZE_AREA, AREA, run_area<ResizeSettings, resize_area>,
     writes_resize},
    {"Reduce_All", OperationId::REDUCE_ALL, WHOLE, run_reduce_all, writes_reduce_all},
    {"Dither/Halftone", OperationId::DITHER_HALFTONE, WHOLE, run_dither, writes_dither},
};
// Counted here, where the array's size is known; the header declares it without one.
const size_t OPERATION_COUNT = std::size(OPERATIONS);

// Searches by id, so the table's order need not follow the enum's.
const Operation& operation(OperationId id) {
    for (const Operation& op : OPERATIONS)
        if (op.id == id) return op;
    // An id with no entry yields the first one, Negative, as a reference cannot be null.
    return OPERATIONS[0];
}

// The whole text must match, case included.
const Operation* find_operation(std::string_view name) {
    for (const Operation& op : OPERATIONS)
        if (name == op.name) return &op;
    return nullptr;
}

namespace {

UndoRect undo_rect(const StoreRect& r) { return {r.x, r.width, r.y, r.depth}; }

// Before an operation changes the image, what it will overwrite is kept for
// undo. In preview mode operations write only the result half: the image
// itself does not change.
void begin_change(const Operation& op, const StoreRect& area, const OperationSettings& settings) {
    if (store_layout.preview_mode) return;
    change_begin(op.name);
    // reduce_all also sets the image's width and depth, which a rectangle of pixels would not
    // describe.
    if (op.id == OperationId::REDUCE_ALL) return change_save_image();  // a change of size
    const StoreRect written = op.will_write(area, settings);
    if (written.empty()) return;
    // The margin rows above the image, which the window filters set.
    change_save_rect({0, store_layout.row_stride, 0, store_layout.top_row});
    // The full planned rectangle is kept even though Esc may cut the run short: rotate_area
    // stopped after one pair has already changed both the top and the bottom row.
    change_save_rect(undo_rect(written));
}

}  // namespace

OperationResult run_operation(OperationId id, const StoreRect& area,
                              const OperationSettings& settings) {
    prepare_result_half();
    const Operation& op = operation(id);
    // Must precede the run, which in place overwrites the very bytes being kept.
    begin_change(op, area, settings);
    const OperationResult result = op.run(area, settings);
    // Reached after a stopped run too, so the rows already done belong to a closed change.
    change_end();
    return result;
}

StoreRect area_will_write(const StoreRect& area) { return result_rect(area); }
