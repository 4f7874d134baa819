#version 330 core
// Soft black silhouette of the feet: one breath-displaced point, five taps.
in vec2 vUV;
in vec2 vScreenPx;
out vec4 FragColor;

uniform sampler2D uTex;
uniform sampler2D uMask;
uniform float uBreathSigned;
uniform float uAmp;
uniform float uUpperWeight;
uniform float uLRBias;
uniform float uShadowStrength;
uniform vec2 uShadowSoftness;
uniform float uPadTopUvY;

float S(vec2 p) {
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 0.0;
    return texture(uTex, p).a;
}

void main() {
    if (vUV.y < uPadTopUvY) discard;
    float texV = (vUV.y - uPadTopUvY) / max(1.0 - uPadTopUvY, 0.0001);
    vec2 texUV = vec2(vUV.x, texV);

    float m = texture(uMask, texUV).r;
    float upper = mix(1.0, 1.0 + uUpperWeight, 1.0 - texUV.y);
    float lr = (texUV.x - 0.5) * uLRBias;
    float dispY = uBreathSigned * 0.010 * uAmp * m * upper;
    float dispX = uBreathSigned * 0.006 * uAmp * m * upper + lr * m * 0.004;
    vec2 uvW = texUV + vec2(dispX, -dispY);

    vec2 r = uShadowSoftness;
    float a = (4.0 * S(uvW) + S(uvW + vec2(r.x, 0.0)) + S(uvW - vec2(r.x, 0.0)) +
               S(uvW + vec2(0.0, r.y)) + S(uvW - vec2(0.0, r.y))) / 8.0 * uShadowStrength;
    if (a < 0.01) discard;
    FragColor = vec4(0.0, 0.0, 0.0, a);
}
