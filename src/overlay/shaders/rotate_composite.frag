#version 120
// Turns the supersampled frame about the pivot (in square pixels) and reduces it with a
// four-tap box; taps that fall outside the frame are transparent.
uniform sampler2D uTex;
uniform float uAngle;
uniform vec2 uPivot;
uniform float uAspect;
uniform vec2 uHalfTexel;
uniform vec2 uOffsetUV;
varying vec2 vUV;

vec4 sampleRot(vec2 suv) {
    vec2 p = suv - uPivot;
    p.x = p.x * uAspect;
    float c = cos(uAngle);
    float s = sin(uAngle);
    vec2 r = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
    r.x = r.x / uAspect;
    vec2 uv = r + uPivot;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return vec4(0.0);
    return texture2D(uTex, uv);
}

void main() {
    vec2 b = vUV - uOffsetUV;
    float hx = uHalfTexel.x;
    float hy = uHalfTexel.y;
    vec4 col = sampleRot(b + vec2(-hx, -hy)) + sampleRot(b + vec2(hx, -hy)) + sampleRot(b + vec2(-hx, hy)) +
               sampleRot(b + vec2(hx, hy));
    gl_FragColor = col * 0.25;
}
