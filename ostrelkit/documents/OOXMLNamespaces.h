#pragma once

// The fixed texts that the Word and Excel packages share: the XML declaration and the
// transitional Office Open XML namespaces and relationship types.

#define OSTREL_OOXML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define OSTREL_OOXML_SCHEMAS "http://schemas.openxmlformats.org"
#define OSTREL_OOXML_CONTENT_TYPES OSTREL_OOXML_SCHEMAS "/package/2006/content-types"
#define OSTREL_OOXML_RELATIONSHIPS OSTREL_OOXML_SCHEMAS "/package/2006/relationships"
#define OSTREL_OOXML_OFFICE_RELATIONSHIPS OSTREL_OOXML_SCHEMAS "/officeDocument/2006/relationships"
#define OSTREL_OOXML_RELS_CONTENT_TYPE "application/vnd.openxmlformats-package.relationships+xml"
