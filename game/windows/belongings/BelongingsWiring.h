// The page frame's per-frame wiring of the belongings pages: the equipment
// window compares what the inventory or the equipment-skill book points at,
// and the inventory's equipment goes to the hero while the equipment page is
// open (to nobody while no page that takes it is open).
#pragma once

class CMainMenuSubWindow;

void WireBelongingsPages(const CMainMenuSubWindow& frame);
