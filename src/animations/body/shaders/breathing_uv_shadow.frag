#version 330 core
// Soft black silhouette of the body: the body's breath displacement, blurred over 17 taps.
in vec2 vUV;
out vec4 FragColor;

uniform sampler2D uTex;
uniform sampler2D uMask;
uniform float uBreathSigned;
uniform float uAmp;
uniform float uUpperWeight;
uniform float uLRBias;
uniform float uShadowStrength;
uniform vec2 uShadowSoftness;

float warped_alpha(vec2 p) {
    vec2 q = vec2(p.x, 1.0 - p.y);
    float m = texture(uMask, q).r;
    float upper = mix(1.0, 1.0 + uUpperWeight, 1.0 - q.y);
    float lr = (q.x - 0.5) * uLRBias;
    float dispY = uBreathSigned * 0.010 * uAmp * m * upper;
    float dispX = uBreathSigned * 0.006 * uAmp * m * upper + lr * m * 0.004;
    return texture(uTex, q + vec2(dispX, -dispY)).a;
}

void main() {
    vec2 r = uShadowSoftness;
    vec2 r1 = 0.33 * r;
    vec2 r2 = 0.66 * r;
    float sum = 4.0 * warped_alpha(vUV);
    sum += 3.0 * (warped_alpha(vUV + vec2(r1.x, 0.0)) + warped_alpha(vUV - vec2(r1.x, 0.0)) +
                  warped_alpha(vUV + vec2(0.0, r1.y)) + warped_alpha(vUV - vec2(0.0, r1.y)));
    sum += 3.0 * (warped_alpha(vUV + vec2(0.7 * r1.x, 0.7 * r1.y)) + warped_alpha(vUV + vec2(-0.7 * r1.x, 0.7 * r1.y)) +
                  warped_alpha(vUV + vec2(0.7 * r1.x, -0.7 * r1.y)) + warped_alpha(vUV + vec2(-0.7 * r1.x, -0.7 * r1.y)));
    sum += 2.0 * (warped_alpha(vUV + vec2(r2.x, 0.0)) + warped_alpha(vUV - vec2(r2.x, 0.0)) +
                  warped_alpha(vUV + vec2(0.0, r2.y)) + warped_alpha(vUV - vec2(0.0, r2.y)));
    sum += 1.0 * (warped_alpha(vUV + vec2(r.x, 0.0)) + warped_alpha(vUV - vec2(r.x, 0.0)) +
                  warped_alpha(vUV + vec2(0.0, r.y)) + warped_alpha(vUV - vec2(0.0, r.y)));
    float shadowA = clamp(sum / 40.0 * uShadowStrength, 0.0, 1.0);
    if (shadowA < 0.01) discard;
    FragColor = vec4(0.0, 0.0, 0.0, shadowA);
}
