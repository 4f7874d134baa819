#version 330 core
// Body quad in viewport pixels (y down): lean, idle rock about the shared pivot, then an optional
// screen offset (the shadow pass) so the offset keeps its direction whatever the tilt.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;

uniform vec2 uViewport;
uniform vec2 uPosPx;
uniform vec2 uSizePx;
uniform float uBodyLean;
uniform float uBodyLeanPivotX;
uniform float uBodyLeanWidth;
uniform float uIdleRotRad;
uniform vec2 uIdleRotPivotPx;
uniform vec2 uShadowOffsetPx;

out vec2 vUV;

void main() {
    vec2 unit = aPos * 0.5 + 0.5;
    vec2 px = uPosPx + unit * uSizePx;

    float dx = px.x - uBodyLeanPivotX;
    float halfW = max(uBodyLeanWidth, 50.0);
    px.x = uBodyLeanPivotX + dx * (1.0 + uBodyLean * clamp(dx / halfW, -1.0, 1.0));

    float rdx = px.x - uIdleRotPivotPx.x;
    float rdy = px.y - uIdleRotPivotPx.y;
    float c = cos(uIdleRotRad);
    float s = sin(uIdleRotRad);
    px = vec2(uIdleRotPivotPx.x + rdx * c - rdy * s, uIdleRotPivotPx.y + rdx * s + rdy * c);

    px += uShadowOffsetPx;

    gl_Position = vec4((px.x / uViewport.x) * 2.0 - 1.0, 1.0 - (px.y / uViewport.y) * 2.0, 0.0, 1.0);
    vUV = aUV;
}
