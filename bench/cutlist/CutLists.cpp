#include "CutLists.h"

namespace {

using cutlist::Part;

class ListBuilder {
public:
    void add(double length, double width, int quantity, const std::string& label,
             bool grain = false) {
        for (Part& part : mParts) {
            if (part.length == length && part.width == width && part.grain == grain) {
                part.quantity += quantity;
                return;
            }
        }
        mParts.push_back({length, width, quantity, label, "Board", 18, grain, {}});
    }

    // A floor unit: two sides, a bottom, two rails, a shelf and its doors.
    void baseUnit(double w, int doors) {
        add(720, 560, 2, "Base side");
        add(w - 36, 560, 1, "Base bottom");
        add(w - 36, 100, 2, "Rail");
        add(w - 36, 500, 1, "Base shelf");
        add(716, w / doors - 4, doors, "Base door", true);
    }

    void drawerUnit(double w, int drawers) {
        add(720, 560, 2, "Base side");
        add(w - 36, 560, 1, "Base bottom");
        add(w - 36, 100, 2, "Rail");
        add(716 / drawers - 4, w - 4, drawers, "Drawer front", true);
        add(500, 150, 2 * drawers, "Drawer side");
        add(w - 88, 150, 2 * drawers, "Drawer back");
    }

    void wallUnit(double w, int doors) {
        add(720, 300, 2, "Wall side");
        add(w - 36, 300, 2, "Wall top");
        add(w - 36, 280, 2, "Wall shelf");
        add(716, w / doors - 4, doors, "Wall door", true);
    }

    void tallUnit(double w) {
        add(2100, 560, 2, "Tall side", true);
        add(w - 36, 560, 3, "Tall shelf");
        add(1396, w - 4, 1, "Tall door", true);
        add(696, w - 4, 1, "Tall door", true);
    }

    void wardrobe(double w, int shelves) {
        add(2300, 580, 2, "Wardrobe side", true);
        add(w - 36, 580, 2, "Wardrobe top");
        add(w - 36, 560, shelves, "Wardrobe shelf");
        add(w - 36, 100, 1, "Plinth");
        add(2296, w / 2 - 4, 2, "Wardrobe door", true);
    }

    CutListCase done(const std::string& name) { return {name, mParts}; }

private:
    std::vector<Part> mParts;
};

}  // namespace

CutListCase kitchenList() {
    ListBuilder b;
    for (double w : {300, 400, 500, 600, 600, 600}) {
        b.baseUnit(w, 1);
    }
    for (double w : {800, 900, 1000}) {
        b.baseUnit(w, 2);
    }
    b.drawerUnit(450, 3);
    b.drawerUnit(600, 4);
    b.drawerUnit(600, 3);
    for (double w : {400, 450, 600, 600, 800, 900, 600, 400}) {
        b.wallUnit(w, w > 600 ? 2 : 1);
    }
    b.tallUnit(600);
    b.tallUnit(600);
    return b.done("kitchen");
}

CutListCase wardrobeList() {
    ListBuilder b;
    b.wardrobe(1000, 5);
    b.wardrobe(1000, 5);
    b.wardrobe(900, 5);
    b.wardrobe(800, 4);
    b.wardrobe(600, 6);
    b.wardrobe(500, 6);
    for (double w : {400, 600, 800, 800}) {
        b.wallUnit(w, w > 600 ? 2 : 1);
    }
    b.drawerUnit(800, 4);
    b.drawerUnit(800, 4);
    b.drawerUnit(600, 3);
    b.baseUnit(400, 1);
    b.baseUnit(500, 1);
    return b.done("wardrobe");
}

CutListCase timesOver(const CutListCase& list, int n) {
    CutListCase result{list.name + " x" + std::to_string(n), list.parts};
    for (Part& part : result.parts) {
        part.quantity *= n;
    }
    return result;
}
