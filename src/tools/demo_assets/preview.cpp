#include <QPainter>

#include <algorithm>

#include "base/json_io.h"
#include "tools/demo_assets/characters.h"
#include "tools/demo_assets/demo_assets.h"

namespace osbn::demo {

QImage compose_preview(const std::string& tree, const std::string& char_id, const std::string& form, QColor background) {
    const std::string char_dir = tree + "/" + char_id;
    const std::string form_dir = form.rfind("form_", 0) == 0 ? char_dir + "/" + form : char_dir;
    const std::string core = form_dir + "/core_" + char_id + (form.empty() ? "" : "_" + form) + ".json";
    const osbn::json def = osbn::read_json_file(core);
    osbn::json seed = osbn::json::object();
    try {
        seed = osbn::read_json_file(tree + "/_defaults/" + char_id + "_settings.json");
    } catch (...) {  // no settings seed: the preview wears nothing
    }
    std::vector<std::string> worn;
    if (seed.contains("loadout"))
        for (const auto& [slot, choice] : seed["loadout"].items())
            if (choice.is_string()) worn.push_back(choice.get<std::string>());

    struct Item { double z; std::string texture; osbn::json crop; };
    std::vector<Item> items;
    for (const auto& [name, e] : def["effects"].items()) {
        if (!e.is_object() || !e.contains("crop")) continue;
        std::string texture = e.value("texture", std::string());
        if (name == "breathing") texture = def["layers"]["body"]["file"].get<std::string>();  // the body renderer's own rule
        if (texture.empty()) continue;
        const bool on = e.value("enabled", false) || std::find(worn.begin(), worn.end(), name) != worn.end();
        if (!on || e.contains("egg_phase")) continue;
        items.push_back({e.value("z", 15.0), texture, e["crop"]});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });
    QImage out(CANVAS_W, CANVAS_H, QImage::Format_ARGB32_Premultiplied);
    out.fill(background);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Item& it : items) {
        const QImage tex(QString::fromStdString(form_dir + "/" + it.texture));
        if (tex.isNull()) continue;
        const double w = it.crop["w"], h = it.crop["h"];
        const QRectF target(double(it.crop["x"]) - w / 2, double(it.crop["y"]) - h / 2, w, h);
        p.drawImage(target, tex);
    }
    p.end();
    return out;
}

}  // namespace osbn::demo
