#version 330 core
// Feet quad in viewport pixels (y down), rocked with the body about the shared pivot.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;

uniform vec2 uViewport;
uniform vec2 uPosPx;
uniform vec2 uSizePx;
uniform float uIdleRotRad;
uniform vec2 uIdleRotPivotPx;
uniform vec2 uShadowOffsetPx;

out vec2 vUV;
out vec2 vScreenPx;

void main() {
    vec2 unit = aPos * 0.5 + 0.5;
    vec2 px = uPosPx + unit * uSizePx;
    float dx = px.x - uIdleRotPivotPx.x;
    float dy = px.y - uIdleRotPivotPx.y;
    float c = cos(uIdleRotRad);
    float s = sin(uIdleRotRad);
    px = vec2(uIdleRotPivotPx.x + dx * c - dy * s, uIdleRotPivotPx.y + dx * s + dy * c);
    px += uShadowOffsetPx;
    vScreenPx = px;
    gl_Position = vec4((px.x / uViewport.x) * 2.0 - 1.0, 1.0 - (px.y / uViewport.y) * 2.0, 0.0, 1.0);
    vUV = unit;
}
