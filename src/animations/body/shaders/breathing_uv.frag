#version 330 core
// Body texture through the shoulder-turn zones and the mask-weighted breath warp, with the egg's
// inside peek and a darkening that follows the idle rock.
in vec2 vUV;
out vec4 FragColor;

uniform sampler2D uTex;
uniform sampler2D uMask;
uniform sampler2D uInsideTex;
uniform int uHasInside;
uniform float uPeekAmount;
uniform float uRimShade;
uniform vec2 uZoneL;
uniform vec2 uZoneR;
uniform float uZoneRadius;
uniform float uDrive;
uniform float uZoneExpand;
uniform float uZoneOriginOut;
uniform float uZoneDebug;
uniform float uBreathSigned;
uniform float uAmp;
uniform float uUpperWeight;
uniform float uLRBias;

float zone_w(vec2 p, vec2 c, float r) {
    float d = length((p - c) / max(r, 0.001));
    float w = clamp(1.0 - d * d, 0.0, 1.0);
    return w * w;
}

vec2 breath_warp(vec2 p) {
    float m = texture(uMask, p).r;
    float upper = mix(1.0, 1.0 + uUpperWeight, 1.0 - p.y);
    float lr = (p.x - 0.5) * uLRBias;
    float dispY = uBreathSigned * 0.010 * uAmp * m * upper;
    float dispX = uBreathSigned * 0.006 * uAmp * m * upper + lr * m * 0.004;
    return p + vec2(dispX, -dispY);
}

void main() {
    vec2 localUV = vec2(vUV.x, 1.0 - vUV.y);
    vec2 zoneUV = localUV;

    // Shoulder-turn zones: resample toward an origin outward of each zone.
    float bl = smoothstep(-0.35, 0.35, uDrive);
    float eR = uDrive * mix(0.5, 1.0, bl);
    float eL = -uDrive * mix(1.0, 0.5, bl);
    float wL = zone_w(localUV, uZoneL, uZoneRadius);
    float wR = zone_w(localUV, uZoneR, uZoneRadius);
    float kL = 1.0 + uZoneExpand * eL * wL;
    float kR = 1.0 + uZoneExpand * eR * wR;
    vec2 oL = uZoneL - vec2(uZoneOriginOut * uZoneRadius, 0.0);
    vec2 oR = uZoneR + vec2(uZoneOriginOut * uZoneRadius, 0.0);
    if (abs(kL - 1.0) > 0.0003) localUV = oL + (localUV - oL) / max(kL, 0.4);
    if (abs(kR - 1.0) > 0.0003) localUV = oR + (localUV - oR) / max(kR, 0.4);

    vec2 uv2 = breath_warp(localUV);

    vec4 warped = texture(uTex, uv2);
    float outA = warped.a;
    vec3 outRGB = warped.rgb * warped.a / max(outA, 0.001);

    if (uHasInside > 0 && uPeekAmount > 0.001) {
        vec4 inside_col = texture(uInsideTex, uv2);
        float blend = uPeekAmount * 0.10 * inside_col.a;
        outRGB = mix(outRGB, inside_col.rgb, blend);
    }

    if (uZoneDebug > 0.5) {
        if (distance(zoneUV, oL) < 0.012) { FragColor = vec4(0.0, 1.0, 0.0, 1.0); return; }
        if (distance(zoneUV, oR) < 0.012) { FragColor = vec4(0.0, 0.5, 1.0, 1.0); return; }
        if (abs(distance(zoneUV, uZoneL) - uZoneRadius) < 0.006) { FragColor = vec4(1.0, 1.0, 0.0, 0.85); return; }
        if (abs(distance(zoneUV, uZoneR) - uZoneRadius) < 0.006) { FragColor = vec4(1.0, 1.0, 0.0, 0.85); return; }
    }

    if (abs(uRimShade) > 0.0001) {
        float side = (localUV.x - 0.5) * 2.0;
        outRGB *= clamp(min(1.0 + uRimShade * side, 1.0), 0.55, 1.0);
    }

    FragColor = vec4(outRGB, outA);
}
