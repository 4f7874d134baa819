#include "overlay/master_scale.h"

#include <stdexcept>
#include <string>

#include "base/config_values.h"

namespace osbn {

namespace {

double as_float(const json& v, const char* what) {
    if (const auto d = cfg::number(v)) return *d;
    throw std::invalid_argument(std::string(what) + " is not a number: " + v.dump());
}

double factor_of(const json& cfg) {
    if (!cfg.is_object() || !cfg.contains("master_scale_factor")) return 1.0;
    try {
        return as_float(cfg["master_scale_factor"], "master_scale_factor");
    } catch (const std::exception&) {
        return 1.0;
    }
}

}  // namespace

double get_master_scale(const json& cfg, ScaleState& st, double summon_active) {
    if (!st.current_master_scale) {
        const double ms = cfg::master_scale(cfg);
        st.current_master_scale = ms;
        st.target_master_scale = ms;
    }
    const double factor = factor_of(cfg);
    double nectar = st.nectar_scale_mul;
    if (st.post_expand_active || summon_active > 0.5) nectar = st.nectar_scale_render.value_or(nectar);
    return *st.current_master_scale * factor * nectar;
}

const json& apply_master_scale(const json& in, double s, json& storage, bool scale_scalar, double correction_y) {
    if (s == 1.0 && correction_y == 0.0) return in;
    if (!in.is_object()) return in;
    json cfg = in;  // top level and the two nested maps are rebuilt below
    bool explicit_size = false;
    if (in.contains("display")) {
        const json& d = in["display"];
        if (!d.is_object()) throw std::invalid_argument("display is not a map");
        json disp = d;
        for (const char* k : {"width", "height"}) {
            if (disp.contains(k)) {
                disp[k] = as_float(disp[k], k) * s;
                explicit_size = true;
            }
        }
        cfg["display"] = std::move(disp);
    }
    json tr = json::object();
    if (in.contains("transform")) {
        if (!in["transform"].is_object()) throw std::invalid_argument("transform is not a map");
        tr = in["transform"];
    }
    if (tr.contains("offset_x")) tr["offset_x"] = as_float(tr["offset_x"], "offset_x") * s;
    tr["offset_y"] = (tr.contains("offset_y") ? as_float(tr["offset_y"], "offset_y") : 0.0) * s + correction_y;
    if (scale_scalar && !explicit_size)
        tr["scale"] = (tr.contains("scale") ? as_float(tr["scale"], "scale") : 1.0) * s;
    cfg["transform"] = std::move(tr);
    storage = std::move(cfg);
    return storage;
}

}  // namespace osbn
