#version 330 core
// Feet texture with the body's breath warp below an optional band of headroom.
in vec2 vUV;
in vec2 vScreenPx;
out vec4 FragColor;

uniform sampler2D uTex;
uniform sampler2D uMask;
uniform float uBreathSigned;
uniform float uAmp;
uniform float uUpperWeight;
uniform float uLRBias;
uniform float uPadTopUvY;
uniform float uShowPivot;
uniform vec2 uIdleRotPivotPx;

void main() {
    if (uShowPivot > 0.5 && distance(vScreenPx, uIdleRotPivotPx) < 7.0) {
        FragColor = vec4(1.0, 0.0, 1.0, 1.0);
        return;
    }
    if (vUV.y < uPadTopUvY) discard;
    float texV = (vUV.y - uPadTopUvY) / max(1.0 - uPadTopUvY, 0.0001);
    vec2 texUV = vec2(vUV.x, texV);

    float m = texture(uMask, texUV).r;
    float upper = mix(1.0, 1.0 + uUpperWeight, 1.0 - texUV.y);
    float lr = (texUV.x - 0.5) * uLRBias;
    float dispY = uBreathSigned * 0.010 * uAmp * m * upper;
    float dispX = uBreathSigned * 0.006 * uAmp * m * upper + lr * m * 0.004;
    vec2 uv2 = texUV + vec2(dispX, -dispY);

    vec4 c = texture(uTex, uv2);
    if (c.a < 0.01) discard;
    FragColor = vec4(c.rgb, c.a);
}
