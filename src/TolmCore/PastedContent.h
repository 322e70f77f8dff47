#pragma once

#include <QString>
#include <QStringView>

namespace tolm {

// The pasted blocks an assistant leaves in a title: "<pasted_content … id=…>" up to
// "</pasted_content…>", with tag names and attributes matched without regard to case. Every function reads
// the text once from the start, so its cost is linear in the text's length however the tags are laid out.
class PastedContent {
public:
    // The text holds an opening tag with an "id=" attribute, closed or not.
    static bool hasBlock(QStringView text);
    // Each whole block (an opening tag with an id up to the first closing tag after it) replaced by one
    // space, then a block left open to the end replaced by one space.
    static QString withoutBlocks(QStringView text);
    // Every opening and closing tag, with or without an id, replaced by one space; their content stays.
    static QString withoutTags(QStringView text);
};

} // namespace tolm
