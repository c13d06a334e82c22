/*
 * Builds the export menu as plain data, without widgets, so that ExportMenu only has to walk the
 * rows in order. items decides which rows exist and what each one exports, taking the document
 * rows' icons from documentSymbol, while symbol picks the icon of the menu button. Nothing is kept
 * between calls.
 */
#include "app/page/ExportMenuItems.h"

#include "ostrelkit/documents/ExportFormatName.h"

namespace ostrel::ExportMenuItems {

namespace {

std::string documentSymbol(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf: return "doc";
    case ExportFormat::csv: return "tablecells";
    case ExportFormat::xlsx: return "tablecells.fill";
    case ExportFormat::docx: return "doc.richtext";
    // These share the final return. With no default case, a compiler can warn when a new format is
    // not handled here.
    case ExportFormat::txt:
    case ExportFormat::jsonl: break;
    }
    return "doc";
}

}  // namespace

std::vector<Item> items(bool heroIsSave)
{
    using K = Item::Kind;
    std::vector<Item> menu;
    if (heroIsSave) {
        menu.push_back({K::output, "Copy to Clipboard", "doc.on.doc", PendingExport::copy()});
        menu.push_back({K::divider, {}, {}, std::nullopt});
    }
    menu.push_back({K::section, "For AI", {}, std::nullopt});
    // The text item saves the payload for upload, as the Save hero does, not a plain export.
    menu.push_back({K::output, std::string(menuName(ExportFormat::txt)), "sparkles", PendingExport::download()});
    menu.push_back({K::output, std::string(menuName(ExportFormat::jsonl)), "curlybraces",
                    PendingExport::exportFile(ExportFormat::jsonl)});
    menu.push_back({K::section, "Documents and spreadsheets", {}, std::nullopt});
    // Only formats after jsonl in allExportFormats get a row from this loop. The flag is raised
    // after the test, so jsonl, which has its row above, is not repeated: an order of txt, jsonl,
    // pdf, csv would add just pdf and csv.
    bool pastJsonl = false;
    for (const ExportFormat format : allExportFormats) {
        if (pastJsonl)
            menu.push_back({K::output, std::string(menuName(format)), documentSymbol(format),
                            PendingExport::exportFile(format)});
        pastJsonl = pastJsonl || format == ExportFormat::jsonl;
    }
    menu.push_back({K::divider, {}, {}, std::nullopt});
    // The ellipsis has to be stored as UTF-8, because ExportMenu decodes titles with
    // QString::fromStdString.
    menu.push_back({K::exportAll, "Export All Conversations\u2026", "square.stack.3d.down.right", std::nullopt});
    return menu;
}

std::string symbol(bool exportAcknowledged)
{
    return exportAcknowledged ? "checkmark.circle.fill" : "square.and.arrow.down";
}

}  // namespace ostrel::ExportMenuItems
