// The page frame's per-frame wiring of the belongings pages: the equipment
// window compares what the inventory or the equipment-skill book points at,
// and the inventory's equipment goes to the hero while the equipment page or
// the soul binding is open; on the partners' page the profile previews the
// trinket under the inventory's pointer and the inventory's equipment and
// potions go to the partner the profile shows; while no page that takes them
// is open they go to nobody.
#pragma once

class CMainMenuSubWindow;

void WireBelongingsPages(const CMainMenuSubWindow& frame);
