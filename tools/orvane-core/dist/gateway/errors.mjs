// A request failure as the client receives it in a response frame.
export class GatewayError extends Error {
  constructor(code, message, detailCode) {
    super(message);
    this.code = code;
    this.detailCode = detailCode;
  }

  toFrameError() {
    const error = { code: this.code, message: this.message };
    if (this.detailCode) error.details = { code: this.detailCode };
    return error;
  }
}

export function invalidRequest(message) {
  return new GatewayError('INVALID_REQUEST', message);
}
