/*
 * Helpers over Qt button groups: reading the id of the checked button and unchecking every button.
 */
#include "pages/contrast/PageSupport.h"

namespace zr4 {

int CheckedIndex(const QButtonGroup& group) {
    const auto buttons = group.buttons();
    for (QAbstractButton* b : buttons)
        if (b->isChecked())
            return group.id(b);
    return -1;
}

void ClearGroup(QButtonGroup& group) {
    // Exclusivity is lifted while unchecking, because an exclusive group keeps one button checked,
    // and is then restored.
    const bool exclusive = group.exclusive();
    group.setExclusive(false);
    const auto buttons = group.buttons();
    for (QAbstractButton* b : buttons)
        b->setChecked(false);
    group.setExclusive(exclusive);
}

} // namespace zr4
